\v Translated by quirn 3.0.1 (2001-09-28) on Mon Dec 14 01:15:00 2026\v
\vTITLE="THREE FABLES"\v
\c\bTHREE FABLES\b
\c
\cretold after Aesop
\c

\x\bI: The Fox and the Grapes\b\x

A hungry fox came one autumn morning upon a vineyard, where the ripest grapes hung from a trellis high above the path. He leapt once, and twice, and a third time, but the bunches stayed out of his reach, and the gardener's boy, a \igar\a231on\i from the village, laughed at him from behind the wall.

The fox walked away with his nose in the air. \a147They are sour,\a148 he said, \a147and only a na\a239ve creature would want them.\a148\Q="b1"\q="#f1"[1]\q

\tIt is easy to despise what you cannot get. So wrote the old collectors of fables, and so says every caf\a233 philosopher today.\t

\x\bII: The Town Mouse and the Country Mouse\b\x

A town mouse once visited his cousin in the country, who gave him barley and roots, which was all he had. The town mouse ate little and said: \a147Come with me to the city, where we live like kings.\a148

So they went, and found a table covered with cheese, cake and honey from Z\a252rich. But they had hardly begun when the door flew open and two great dogs came barking in. The mice ran for their lives.

Better beans and bacon in peace
than cakes and ale in fear.


\x\bIII: The Tortoise and the Hare\b\x

The hare boasted of his speed, and the tortoise, tired of hearing it, challenged him to a race. The course was laid out as follows:

Stage        Distance   Landmark
Start        --         the old oak
Middle       two miles  the mill
Finish       four miles the church


The hare ran far ahead, then lay down to sleep \a151 and when he woke, the tortoise was already at the church door. Slow and steady wins the race.

\cTHE END
\c
\x\a185 \a178 \a179 \a133\x
\p\Q="f1"
\b1.\b  Some tellers make the fox say this to a crow; the moral is the same.
\c\l\q="#b1"<<<\q\l
\c

