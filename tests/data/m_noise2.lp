Maximize
 obj: + 34 b0 + 17 b1 + 6 b2 + 23 b3 + 3 b4 + 33 b5 + 8 g0 + 2 x0 + 35 x1 - 20
Subject To
 s0: + b2 + b5 + g0 + x1 >= 1
 s1: + b3 + x1 = 1
 s2: + b5 + b4 + b1 + g0 + x0 >= 1
 s3: + b5 + b3 >= 1
 k0: + 0.8 g0 + 1.5 b0 <= 3
 cap0: + 1.8 b0 + 3.9 b1 + 2.4 b2 + 2.2 b3 + 1.3 b4 + 3.5 b5 + 0.5 g0 + 2.9 x0 + 1.0 x1 <= 4.4
 cap1: + 3.3 b0 + 0.8 b1 + 1.0 b2 + 2.1 b3 + 2.4 b4 + 2.7 b5 + 3.1 g0 + 2.0 x0 + 2.8 x1 <= 9.3
Bounds
 -1 <= g0 <= 2
 0 <= x0 <= 1
 0 <= x1 <= 1
Binary
b0 b1 b2 b3 b4 b5
General
 g0
End
