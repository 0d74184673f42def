\v Translated by quirn 3.0.1 (2001-09-28) on <date>\v
\vTITLE="LA BELLE SAISON"\v
\c\bLA BELLE SAISON\b
\c
\cafter Jean Dupr\a233
\c

\x\bI: The Garden in May\b\x

Madame Lef\a232vre kept a garden behind the caf\a233, where the gar\a231on from the village came each morning to water the roses. \a147Voil\a224,\a148 she said, \a147the season is here at last\a148\a151and she laughed.\Q="b1"\q="#f1"[1]\q Nobody in the street had ever seen her so cheerful, nor so \itranquille\i as on that day\a133

\tIl faut cultiver notre jardin, said the old schoolmaster, who had read Candide more often than any other book.\t

The boy nodded, for he knew the words by heart, and went on water- ing the beds of mignonette and the tall blue larkspur by the wall. This line is deliberately much longer than seventy characters, to be seen.

\x\bII: \a220ber den Winter\b\x

Winter comes with snow and frost,
And all the summer's green is lost;
Yet under ice the roots lie deep,
And the garden only sleeps.


Month       Rain (mm)   Frost days
December    64          12
January     58          18


The garden waited, and so did Madame Lef\a232vre, with the patience of those who have seen many winters, for the \a171belle saison\a187.
\x\a185 \a178 \a179 \a133\x
\p\Q="f1"
\b1.\b  The caf\a233 stood on the Rue des \a201coles until 1911.
\c\l\q="#b1"<<<\q\l
\c

