\ slot row r holds a continuous variable: y + w >= 1 is not implied (y = 0, w = 0.5 is feasible)
Minimize
 obj: 100 y + 100 w + 5 a + 7 b
Subject To
 r: y + 2 w >= 1
 s: a + b = 1
Bounds
 0 <= w <= 1
Binary
 y a b
End
