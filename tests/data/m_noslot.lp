\ no row with left-hand side 1: a good row and a start row
Minimize
 obj: x + 3 y + 4 z
Subject To
 g: x + y <= 1
 h: x + y + z >= 2
Binary
 x y z
End
