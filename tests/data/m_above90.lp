\ the first Lagrangian value (100) lies above the step target 90
Minimize
 obj: 50 x + 51 y
Subject To
 two: x + y >= 2
 s: x + y >= 1
Bounds
 0 <= x <= 2
 0 <= y <= 2
General
 x y
End
