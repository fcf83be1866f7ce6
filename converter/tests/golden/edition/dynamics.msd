(C) 2027 Golden test fixture for the vostrel converter.
ID: {vostrel/golden/edition}
TIMESTAMP: JAN/04/2027
04/01/27 vostrel
WK#:1         MV#:1
Fixture
Edition Sonata
Dynamics and hairpins
Violino 1

Group memberships: score
$  K:-1  Q:4   T:3/4  C:4
F4     4        q     u        p
G4     4        q     u
A4     4        q     u        Z
measure 2
*               GE  0   p
Bf4    4        q     d
C5     4        q     d
*               F   15
D5     4        q     d        fp
measure 3
*               E   15
C5     4        q     d
Bf4    4        q     d
A4     4        q     u        pp
*               F   0
measure 4
*               E   0
*      6        F   15
*      8        E   15
G4    12        h.    u
*               F   0
measure 5
*               G       f
rest  12
mheavy2
/END
