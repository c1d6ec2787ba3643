\ slot row r holds an integer variable that can be negative: y = 1, k = -1 (value -1) is optimal with y + k = 0
Minimize
 obj: 100 y + 101 k
Subject To
 r: 2 y + k >= 1
Bounds
 -1 <= k <= 1
Binary
 y
General
 k
End
