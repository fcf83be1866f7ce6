(C) 2024 Golden test fixture for the vostrel converter.
ID: {vostrel/golden}
TIMESTAMP: JAN/01/2024
01/01/24 vostrel
WK#:1         MV#:1
Fixture
Golden Sonata
[Movement 1]
Violino 1

Group memberships: score
score: part 1 of 1
@ two voices in one track, chords, a tuplet, ties, slurs, beams, a grace note
$  K:-2  Q:6  T:3/4  C:4  D:Andante
gF4    6        e     u
Bf4    6        q     u        (
*               D       p
C5     2        e     u  [     *
 Ef5            e     u
D5     2        e     u  =
Ef5    2        e     u  ]     )
P    C32:u
A4     6-       q     u
measure 2
A4     3        e     u  [
 C5             e     u
Bf4    3        e     u  ]
 D5             e     u
rest   6        q
rest   6        q
back  18
F4    12        h     d
irest  6
measure 3
Bf4   18        h.    u
mheavy2
/END
