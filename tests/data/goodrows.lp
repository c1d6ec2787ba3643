\ rows 0..4: good, slot, good, bad, good; an SOS row has no left-hand side
Minimize
 obj: 6 x + 0 y - 4 z + 2 u + 5 v
Subject To
 g0: x + y <= 4
 s1: x + z = 1
 g2: x + z + y <= 2
 b3: x + y >= -3
 g4: z <= 1
Bounds
 0 <= x <= 1
 0 <= y <= 1
 0 <= z <= 1
 0 <= u <= 1
 0 <= v <= 1
SOS
 sos5: S1:: y:1 u:2
End
