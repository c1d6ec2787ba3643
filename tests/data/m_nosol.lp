\ infeasible, but neither propagation nor the LP sees it: the copy never has a solution
Minimize
 obj: x + y + z + w
Subject To
 odd: 2 x + 2 y + 2 w = 3
 s: x + z = 1
Bounds
 0 <= x <= 3
 0 <= y <= 3
 0 <= w <= 3
General
 x y w
Binary
 z
End
