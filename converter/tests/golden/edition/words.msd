(C) 2027 Golden test fixture for the vostrel converter.
ID: {vostrel/golden/edition}
TIMESTAMP: JAN/04/2027
04/01/27 vostrel
WK#:1         MV#:1
Fixture
Edition Sonata
Words and tempo
Violino 1

Group memberships: score
$  K:0   Q:2   T:2/4  C:4  D:Allegro
*               D       cresc.
C4     2        q     u
D4     2        q     u
measure 2
*               D +     unis.
E4     2        q     u
*      3        C       Tasto "solo"
F4     2        q     u
G4     2        q     u
measure 3
$  D:Adagio
*               P       Ped.
A4     4        h     u
*               D       Fine
mheavy2
/END
