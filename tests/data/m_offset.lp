\ maximisation with a constant in the objective
Maximize
 obj: 5 a + 4 b + 3 c + 6 d + 10
Subject To
 s1: a + b = 1
 s2: c + d = 1
 cap: 3 a + 2 b + 4 c + 5 d <= 7
Binary
 a b c d
End
