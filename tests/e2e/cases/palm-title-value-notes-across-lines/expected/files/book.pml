\v Translated by quirn 3.0.1 (2001-09-28) on <date>\v
\vTITLE=" Mister a\\b\a061x dog"\v
\c\b\Q="b1"\q="#f1"[1]\q Mister\Q="b2"\q="#f2"[2]\q a\\b\Q="b3"\q="#f3"[3]\q\a061x dog\Q="b4"\q="#f4"[4]\q\b
\c
\cAn Author
\c

Text.
\x\a185 \a178 \a179 \a133\x
\p\Q="f1"
\b1.\b  first
\c\l\q="#b1"<<<\q\l
\c
\p\Q="f2"
\b2.\b  a note that goes on
\c\l\q="#b2"<<<\q\l
\c
\p\Q="f3"
\b3.\b  n
\c\l\q="#b3"<<<\q\l
\c
\p\Q="f4"
\b4.\b  open
\c\l\q="#b4"<<<\q\l
\c

