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

$  K:3  Q:2  T:2/4  C1:4  C2:22  S:2
E5     2      1 q     u1
 C3           2 q     d2
 G4           1 q     u1
D5     1      1 e     u1 [
E5     1      1 e     u1 ]
back   2
C3     2      2 q     d2
measure 2
F5     4      1 h     d1
back   4
A2     4      2 h     u2
mdouble
/FINE
