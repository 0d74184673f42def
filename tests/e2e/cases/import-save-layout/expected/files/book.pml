\v Translated by quirn 3.0.1 (2001-09-28) on <date>\v
\vTITLE="The Lantern-Keeper's Daughter A Tale of the Northern Coast"\v
\c\bThe Lantern-Keeper's Daughter A Tale of the Northern Coast\b
\c
\cMargaret Hale
\c

Produced by a volunteer.

\x\bCHAPTER I: THE LIGHTHOUSE\b\x

The lighthouse stood at the end of a long spit of shingle, where the sea ran in from two sides at once and the wind never quite made up its mind. Old Tobias Wren had kept the lantern there for thirty years, and his daughter Elspeth had never known another home. She could trim a wick before she could read, and she knew the moods of the water better than the faces of the village.

Every evening at dusk she climbed the hundred and twelve steps with her father's supper in a basket, and every evening he said the same thing: \a147\iMind the ninth step\i, Elspeth; it has a temper.\a148

The village schoolmaster, M. Lef\a232vre, who had come from Brittany and never gone back, wrote out for her the verse that sailors sang:

When the light is red, the rocks are near,
When the light is white, the way is clear;
Keep the lamp, and keep the faith,
And the sea will spare you from the wraith.


She learned it by heart] and sang it to the gulls.

\x\bCHAPTER II: The Storm\b\x

In the winter of that year the great storm came out of the north. It began with a stillness so complete that the gulls sat down on the water and would not rise, and the old men in the village looked at one another and said nothing.\Q="b1"\q="#f1"[1]\q

By midnight the waves were breaking over the lantern room itself. Tobias kept the lamp alight with his own hands, and Elspeth kept the log, in which she wrote down the hours and the ships:

Hour         Ship                  Course
----------   -------------------   ------------
Ten          _Mary Ellen_          north-east
Eleven       _Good Intent_         south
Midnight     (none seen)           --


When morning came the sea was grey and quiet, and every ship on the list had come safe to harbour.
\x\a185 \a178 \a179 \a133\x
\p\Q="f1"
\b1.\b  The village was Saint-Aubin, on the north coast.
\c\l\q="#b1"<<<\q\l
\c

