\ b is squeezed to [0,1] by 3 b <= 5 at the root and is copied as a binary ahead of a
Minimize
 obj: + 30 c + 50 d + a + 20 b
Subject To
 r0: + a + c >= 1
 r1: + b + d >= 1
 r2: + a >= 2
 r3: + 2 b + 2 d >= 2
 r4: + 3 b <= 5
Bounds
 0 <= a <= 4
 0 <= b <= 4
Binary
 c d
General
 a b
End
