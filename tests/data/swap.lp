\ slot rows s0 s1 s2 at row positions 0, 2, 3; the start row r1 at position 1
Minimize
 obj: a + b + c + d + e + f
Subject To
 s0: a + c = 1
 r1: a + c + d + e <= 3
 s1: a + f = 1
 s2: a + b = 1
Binary
 a b c d e f
End
