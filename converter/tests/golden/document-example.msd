@@@ document example
&
a comment block
&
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
$  K:0   Q:4
C4     4        q     u
D4     4        q     u
measure 1
