\ crew pairing: every flight covered by exactly one pairing
Minimize
 obj: + 51 p0 + 50 p1 + 44 p2 + 50 p3 + 27 p4 + 54 p5 + 17 p6 + 21 p7 + 49 p8 + 41 p9
    + 50 p10 + 17 p11 + 52 p12 + 23 p13 + 34 p14 + 33 p15 + 18 p16 + 25 p17 + 21 p18 + 27 p19
    + 55 p20 + 35 p21 + 25 p22 + 22 p23 + 41 p24 + 47 p25 + 60 p26 + 45 p27 + 41 p28 + 45 p29
    + 32 p30 + 39 p31 + 43 p32 + 45 p33 + 44 p34 + 30 p35 + 50 p36 + 38 p37 + 43 p38 + 51 p39
    + 65 p40
Subject To
 flight_0: + p7 + p8 + p26 + p28 + p29 + p37 = 1
 flight_1: + p2 + p3 + p15 + p17 + p20 + p25 + p28 + p37 = 1
 flight_2: + p1 + p2 + p5 + p23 + p24 + p28 + p33 = 1
 flight_3: + p1 + p10 + p14 + p18 + p26 + p34 + p35 + p36 + p38 = 1
 flight_4: + p10 + p12 + p21 + p22 + p26 + p29 + p34 + p38 + p39 = 1
 flight_5: + p9 + p31 + p40 = 1
 flight_6: + p12 + p16 + p17 + p20 + p25 + p27 + p33 + p36 + p37 + p38 = 1
 flight_7: + p0 + p2 + p9 + p19 + p32 + p39 = 1
 flight_8: + p0 + p1 + p3 + p6 + p14 + p24 = 1
 flight_9: + p4 + p5 + p8 + p9 + p20 + p27 + p29 + p30 + p31 + p32 + p39 = 1
 flight_10: + p0 + p5 + p10 + p11 + p12 + p21 + p24 + p25 + p30 + p36 = 1
 flight_11: + p13 + p35 = 1
 crews: p0 + p1 + p2 + p3 + p4 + p5 + p6 + p7 + p8 + p9 + p10 + p11 + p12 + p13 + p14 + p15 + p16 + p17 + p18 + p19 + p20 + p21 + p22 + p23 + p24 + p25 + p26 + p27 + p28 + p29 + p30 + p31 + p32 + p33 + p34 + p35 + p36 + p37 + p38 + p39 + p40 <= 7
Binary
 p0 p1 p2 p3 p4 p5 p6 p7 p8 p9 p10 p11 p12 p13 p14 p15 p16 p17 p18 p19 p20 p21 p22 p23 p24 p25 p26 p27 p28 p29 p30 p31 p32 p33 p34 p35 p36 p37 p38 p39 p40
End
