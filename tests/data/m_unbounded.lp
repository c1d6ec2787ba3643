\ unbounded: x has no upper bound and a negative cost
Minimize
 obj: - x + b1 + b2
Subject To
 s: b1 + b2 >= 1
Bounds
 x >= 0
Binaries
 b1 b2
End
