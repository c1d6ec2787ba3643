\ costs with a common factor: SCIP scales the transformed objective by 50
Minimize
 obj: 50 x1 + 100 x2 + 150 x3 + 50 x4 + 100 x5 + 200 x6
Subject To
 s1: x1 + x2 + x3 = 1
 s2: x3 + x4 + x5 = 1
 s3: x5 + x6 >= 1
 g1: x1 + x4 <= 1
 g2: x2 + x5 + x6 <= 1
Binary
 x1 x2 x3 x4 x5 x6
End
