\v Translated by quirn 3.0.1 (2001-09-28) on <date>\v
\vTITLE="Open \iMarks\i"\v
\c\bOpen \iMarks\Q="b1"\q="#f1"[1]\q\i\b
\c
\c\iA. \iWriter
\c

An \iopening paragraph with a note\Q="b2"\q="#f2"[2]\q\i

\t\iA quotation with\Q="b3"\q="#f3"[3]\q\i\t

\iAnd after it, the next paragraph closes nothing\i here.

\x\bOne: The \ichapter\Q="b4"\q="#f4"[4]\q\i\b\x

\iLast words.\i
\x\a185 \a178 \a179 \a133\x
\p\Q="f1"
\b1.\b  in
\c\l\q="#b1"<<<\q\l
\c
\p\Q="f2"
\b2.\b  that never closes, and italics that run on.
\c\l\q="#b2"<<<\q\l
\c
\p\Q="f3"
\b3.\b  a stray bracket and \iitalics at its end.\i
\c\l\q="#b3"<<<\q\l
\c
\p\Q="f4"
\b4.\b  name
\c\l\q="#b4"<<<\q\l
\c

