\ slot rows s0 s1; y alone covers both
Minimize
 obj: 2 x + 2.5 y + 1 z
Subject To
 s0: x + y = 1
 s1: y + z = 1
Binary
 x y z
End
