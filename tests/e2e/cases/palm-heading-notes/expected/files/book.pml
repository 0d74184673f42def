\v Translated by quirn 3.0.1 (2001-09-28) on <date>\v
\vTITLE="THE BOOK"\v
\c\bTHE BOOK\Q="b1"\q="#f1"[1]\q\b
\c
\cAn Author\Q="b2"\q="#f2"[2]\q
\c

\x\bI\Q="b3"\q="#f3"[3]\q: TO BARONESS VON ERTMANN.\Q="b4"\q="#f4"[4]\q\b\x

Text of the chapter.

\x\bII: Plain\b\x

More text.

\x\bIII: A name\Q="b5"\q="#f5"[5]\q that ends.\b\x

Last text.
\x\a185 \a178 \a179 \a133\x
\p\Q="f1"
\b1.\b  A title note
\c\l\q="#b1"<<<\q\l
\c
\p\Q="f2"
\b2.\b  An author note
\c\l\q="#b2"<<<\q\l
\c
\p\Q="f3"
\b3.\b  Number note
\c\l\q="#b3"<<<\q\l
\c
\p\Q="f4"
\b4.\b  1 A name note
\c\l\q="#b4"<<<\q\l
\c
\p\Q="f5"
\b5.\b  with a note that goes on
\c\l\q="#b5"<<<\q\l
\c

