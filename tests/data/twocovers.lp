\ slot rows s0 s1 s2 (positions 0..2), start rows r0 r1 r2; feasible: a = d = 1 or b = c = 1, both of cost 7
Minimize
 obj: 3 a + 5 b + 2 c + 4 d
Subject To
 s0: a + b = 1
 s1: a + c = 1
 s2: b + d = 1
 r0: a + b + c + d <= 4
 r1: a + d <= 2
 r2: c + d <= 2
Binary
 a b c d
End
