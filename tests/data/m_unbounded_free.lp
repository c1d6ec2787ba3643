\ s1 and s2 hold free continuous variables and are not dualised: the copy keeps no row and is unbounded,
\ while the whole problem is optimal at 0 (x = 1, w = 0)
Minimize
 obj: - x + b1 + b2
Subject To
 s1: x + w = 1
 s2: x - w = 1
 s: b1 + b2 >= 1
Bounds
 x free
 w free
Binaries
 b1 b2
End
