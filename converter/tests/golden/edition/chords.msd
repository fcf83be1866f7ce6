(C) 2027 Golden test fixture for the vostrel converter.
ID: {vostrel/golden/edition}
TIMESTAMP: JAN/04/2027
04/01/27 vostrel
WK#:1         MV#:1
Fixture
Edition Sonata
Marks in chords
Violino 1

Group memberships: score
$  K:0   Q:2   T:2/4  C:4
C4     2        q     u        .
 E4             q     u        p.
G4     2        q     u
 B4             q     u        F
measure 2
Bf3    4        h f   u        +
 Ef4            h f   u        +
 G4             h     u
mheavy2
/END
