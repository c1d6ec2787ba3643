\ a copy whose root LP is fractional (2a + 2b + 2c >= 3), so that a node limit stops it after the root with a
\ finite proven bound; the point a = b = c = 1 leaves slot row s1 uncovered
Minimize
 obj: 2 a + 2 b + 2 c + d + 5 e
Subject To
 k: 2 a + 2 b + 2 c >= 3
 s0: a + b + c >= 1
 s1: d + e >= 1
Binary
 a b c d e
End
