Maximize
 obj: 33 b0 + 29 b1 + 1 b2 + 4 g0 + 8 x0 + 19 x1 - 13
Subject To
 s0: 1 g0 + 1 b2 >= 1
 s1: 1 b2 + 1 x1 + 1 b0 + 1 b1 >= 1
 s2: 1 b2 + 1 g0 + 1 b0 >= 1
 s3: 1 b1 = 1
 k0: 3 g0 + 2 b1 <= 5
 cap: 3 b0 + 1 b1 + 1 b2 + 3 g0 + 2 x0 + 1 x1 <= 4
Bounds
 -1 <= g0 <= 2
 0 <= x0 <= 1
 0 <= x1 <= 1
Binary
 b0 b1 b2
General
 g0
End
