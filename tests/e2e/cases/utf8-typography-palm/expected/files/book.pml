\v Translated by quirn 3.0.1 (2001-09-28) on <date>\v
\vTITLE="THE OEUVRE OF A SUMMER"\v
\c\bTHE OEUVRE OF A SUMMER\b
\c
\cby a careful typist
\c

\x\bI: \a147Curly\a148 Quotes\b\x

\a147Good morning,\a148 said the gardener. \a147Isn't it a fine day\a151finer than yesterday's?\a148 The boy, who was eating an oeuf \a224 la coque, answered only with a nod\a133 and a smile. The wall ran from 1890-1910, they say; its height was 6' in the old measure. 'Well,' he said at last, \a147the OEdipus of the village has solved it again.\a148

\t\a147Gut,\a148 sagte der G\a228rtner \a151 und ging. Ein Wort\a133 und noch eins.\t

The hyphen-joined words and the thin space before the colon : all are written plainly; the zerowidth space leaves no trace.
