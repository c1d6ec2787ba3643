\ the example with a negative constant in the objective: optimum 4 - 10 = -6
Minimize
 obj: 3 x + 2 y + 4 z - 10
Subject To
 c0: x + y + z = 1
 c1: x + y <= 1
 c2: 2 x + 3 z >= 2
 c3: y + z = 1
Binary
 x y z
End
