\ root propagation squeezes g1 to [0,1]; the copy makes it a binary and lists it before g0
Minimize
 obj: + 8 c0 + 18 c1 + 20 c2 + 28 c3 + 2 g0 + 32 g1
Subject To
 s0: + 1 c3 + 1 g0 + 1 c2 >= 1
 s1: + 1 c0 + 1 c3 + 1 c2 = 1
 s2: + 1 c1 + 1 c0 + 1 c3 = 1
 two: + 1 c0 + 1 c1 + 1 c2 + 1 c3 + 1 g0 + 1 g1 >= 3
Bounds
 0 <= g0 <= 3
 0 <= g1 <= 3
Binary
 c0 c1 c2 c3
General
 g0 g1
End
