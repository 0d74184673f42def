\v Translated by quirn 3.0.1 (2001-09-28) on <date>\v

Body text.
