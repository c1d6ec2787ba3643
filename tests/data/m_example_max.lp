\ the example as a maximisation
Maximize
 obj: - 3 x - 2 y - 4 z
Subject To
 c0: x + y + z = 1
 c1: x + y <= 1
 c2: 2 x + 3 z >= 2
 c3: y + z = 1
Binary
 x y z
End
