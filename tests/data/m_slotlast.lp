\ the slot row is the last row
Minimize
 obj: 2 x + 3 y + z
Subject To
 g1: x + y <= 1
 g2: y + z <= 1
 s: x + y + z = 1
Binary
 x y z
End
