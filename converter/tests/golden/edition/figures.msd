(C) 2027 Golden test fixture for the vostrel converter.
ID: {vostrel/golden/edition}
TIMESTAMP: JAN/04/2027
04/01/27 vostrel
WK#:1         MV#:1
Fixture
Edition Sonata
Figured bass
Violino 1

Group memberships: score
$  K:-1  Q:2   T:3/4  C:22
F3     2        q     d
f1              6
E3     2        q     d
f2              6 5
D3     2        q     d
measure 2
f2              b #
C3     2        q     u
f1     1        7
f1              6f
Bf2    3        q.    u
f1              4+
A2     1        e     u
measure 3
f2     2        7 #
f2              6\ 4
G2     2        q     u
rest   2        q
f2              &06 (5)
F2     2        q     u
mheavy2
/END
