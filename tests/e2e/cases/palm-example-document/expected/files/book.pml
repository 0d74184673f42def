\v Translated by quirn 3.0.1 (2001-09-28) on <date>\v
\vTITLE="A Title"\v
\c\bA Title\b
\c
\cAn Author
\c

\x\bI: First Chapter\b\x

First line of the paragraph, and its second line.
