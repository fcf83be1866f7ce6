(C) 2027 Golden test fixture for the vostrel converter.
ID: {vostrel/golden/edition}
TIMESTAMP: JAN/04/2027
04/01/27 vostrel
WK#:1         MV#:1
Fixture
Edition Sonata
Bar lines, repeats and endings
Violino 1

Group memberships: score
$  K:0   Q:2   T:2/4  C:4
C4     2        q     u
D4     2        q     u
mheavy3 1       |:
E4     2        q     u
F4     2        q     u
measure 2       start-end1
G4     2        q     u
A4     2        q     u
mheavy2 3       :|   stop-end1  start-end2
B4     2        q     d
C5     2        q     d
mdouble 4       disc-end2
D5     2        q     d
E5     2        q     d
mheavy4 5       :|:
F5     2        q     d
G5     2        q     d
mheavy2
/END
