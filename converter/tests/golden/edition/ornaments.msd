(C) 2027 Golden test fixture for the vostrel converter.
ID: {vostrel/golden/edition}
TIMESTAMP: JAN/04/2027
04/01/27 vostrel
WK#:1         MV#:1
Fixture
Edition Sonata
Ornaments and articulations
Violino 1

Group memberships: score
$  K:0   Q:2   T:4/4  C:4
C5     2        q     d        t
D5     2        q     d        M
E5     2        q     d        r
F5     2        q     d        (F
measure 2
C5     1        e     d  [     ).
D5     1        e     d  ]     _
E5     1        e     d  [     =
F5     1        e     d  ]     >
G5     2        q     d        A,
A5     2        q     d        o
measure 3
Bf4    2        q f   d        +
B4     2        q n   d        &0t
C5     2        q     d        V
rest   2        q              E
mheavy2
/END
