\v Translated by quirn 3.0.1 (2001-09-28) on <date>\v
\vTITLE="The [Escaped] Book of d_\\{te\\}"\v
\c\bThe [Escaped] Book of d_\\{te\\}\b
\c
\cby A. \\ B.
\c

\x\bI: The _Name_ [1]\b\x

A paragraph with a bracket [Illustration: a cat] that stays text, a file my_file_name and a path C:\\dos\\, \ireal italics\i and a note\Q="b1"\q="#f1"[1]\q as before. Mathematics \\(x\\_1 + \\\\y\\) is the author's TeX; \\(this is not) and the signs ^ { } ~ # % & $ | < > \\ and a last one \\

Column   Value_x
[a]    5 \\ _b_ [c]


\tA quotation, \\ [and] on.\t

\x\bII: Words [apart]\b\x

Italics \ithat run on_ to the end of their paragraph and are reported once.\i

\t\iAnd on into the quotation,\i where they end.\t

\Q="b2"\q="#f2"[2]\q

Its ] bracket and a stray one.
\x\a185 \a178 \a179 \a133\x
\p\Q="f1"
\b1.\b  holding [a bracket] and _ an underscore
\c\l\q="#b1"<<<\q\l
\c
\p\Q="f2"
\b2.\b  An unclosed note.
\c\l\q="#b2"<<<\q\l
\c

