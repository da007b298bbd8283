// The language through scripts: each row runs a script in a new engine and
// reads r afterwards, under de-DE and under en-US.
#include <gtest/gtest.h>

#include "ScriptTables.h"

using namespace platform;
using namespace scripttest;

TEST(ScriptLanguage, DeclarationsAndArrays) {
    const Case cases[] = {
        /* 0 */ {"Dim x\nx = 5\nr = x", "5"},
        /* 1 */ {"Private p\nPublic q\np = 1: q = 2\nr = p + q", "3"},
        /* 2 */ {"Const k = 7, t = \"t\"\nr = k * 2 & t", "14t"},
        /* 3 */ {"Const k = -2.5\nr = k", "-2,5", "-2.5"},
        /* 4 */ {"Const k = 1\nk = 2", "error 501"},
        /* 5 */ {"Dim a(2)\na(0) = 1: a(1) = 2: a(2) = 3\nr = a(0) + a(1) + a(2)", "6"},
        /* 6 */ {"Dim a(2)\nr = a(3)", "error 9"},
        /* 7 */ {"Dim m(2, 3)\nm(1, 2) = 7\nr = m(1, 2) & m(2, 3)", "7"},
        /* 8 */ {"Dim a()\nReDim a(2)\na(0) = 1: a(2) = 3\nReDim Preserve a(4)\na(4) = 5\nr = a(0) + a(2) + a(4)", "9"},
        /* 9 */ {"ReDim a(1)\na(0) = 9\nReDim a(1)\nr = a(0)", "Empty"},
        /* 10 */ {"Dim a(2)\nReDim a(3)", "error 10"},
        /* 11 */ {"ReDim a(1, 1)\nReDim Preserve a(2, 1)", "error 9"},
        /* 12 */ {"ReDim a(-1)\nr = \"ok\"", "ok"},
        /* 13 */ {"Dim a(1), b(1)\nb(1) = 5\na(0) = b\na(0)(1) = 6\nr = a(0)(1) & b(1)", "65"},
        /* 14 */ {"Dim a(1)\nb = a\nb(0) = 1\nr = a(0) & \"|\" & b(0)", "|1"},
        /* 15 */ {"DIM Abc\nabc = 3\nR = ABC", "3"},
        /* 16 */ {"r = zz", "Empty"},
        /* 17 */ {"Option Explicit\nx = 1", "error 500"},
        /* 18 */ {"Option Explicit\nDim x, r\nx = 1\nr = x", "1"},
        /* 19 */ {"Option Explicit\nDim r\nr = y", "error 500"},
        /* 20 */ {"r = 1 + _\n  2", "3"},
        /* 21 */ {"r = 1 ' one\nRem two\nr = r + 1", "2"},
        /* 22 */ {"r = \"a\"\"b\"", "a\"b"},
        /* 23 */ {"x = 1\ry = 2\r\nr = x + y", "3"},
        /* 24 */ {"x = 1: y = 2: r = x + y", "3"},
        /* 25 */ {"r = Empty & Null & \"|\"", "|"},
        /* 26 */ {"r = &HFF + &HFFFF", "254"},
        /* 27 */ {"r = &H10000 + 1.5E2", "65686"},
        /* 28 */ {"r = 2.5 * 2 & \" \" & .5", "5 0,5", "5 0.5"},
    };
    check(cases);
}

TEST(ScriptLanguage, ControlStatements) {
    const Case cases[] = {
        /* 0 */ {"x = 5\nIf x < 3 Then\nr = \"a\"\nElseIf x < 6 Then\nr = \"b\"\nElse\nr = \"c\"\nEnd If", "b"},
        /* 1 */ {"x = 9\nIf x < 3 Then\nr = \"a\"\nElseIf x < 6 Then\nr = \"b\"\nElse\nr = \"c\"\nEnd If", "c"},
        /* 2 */ {"x = 1\nIf x = 1 Then r = \"y\" Else r = \"n\"", "y"},
        /* 3 */ {"If 1 = 2 Then r = 1: r = 2 Else r = 3: r = r + 1", "4"},
        /* 4 */ {"If 1 = 1 Then If 1 = 2 Then r = 1 Else r = 2", "2"},
        /* 5 */ {"If True Then: r = 1: End If", "1"},
        /* 6 */ {"If Null Then\nr = 1\nElse\nr = 2\nEnd If", "2"},
        /* 7 */ {"If Not Null Then r = 1 Else r = 2", "2"},
        /* 8 */ {"x = 7\nSelect Case x\nCase 1, 2\nr = \"a\"\nCase 3 To 8\nr = \"b\"\nCase Else\nr = \"c\"\nEnd Select", "b"},
        /* 9 */ {"x = 2\nSelect Case x\nCase 1, 2\nr = \"a\"\nCase 3 To 8\nr = \"b\"\nEnd Select", "a"},
        /* 10 */ {"Select Case 20\nCase Is < 5, Is > 10\nr = \"out\"\nCase Else\nr = \"in\"\nEnd Select", "out"},
        /* 11 */ {"Select Case \"9\"\nCase 3 To 8\nr = 1\nCase Else\nr = 2\nEnd Select", "2"},
        /* 12 */ {"x = \"9\"\nSelect Case x\nCase \"10\"\nr = 1\nCase \"9\"\nr = 2\nEnd Select", "2"},
        /* 13 */ {"Select Case Null\nCase Null\nr = 1\nCase Else\nr = 2\nEnd Select", "2"},
        /* 14 */ {"For i = 10 To 1 Step -3\nr = r & i & \",\"\nNext", "10,7,4,1,"},
        /* 15 */ {"n = 3\nFor i = 1 To n\nn = 10\nr = r + 1\nNext", "3"},
        /* 16 */ {"For i = 1 To 3\nNext\nr = i", "4"},
        /* 17 */ {"For i = 0 To 1 Step 0.25\nr = r + 1\nNext\nr = r & \" \" & i", "5 1,25", "5 1.25"},
        /* 18 */ {"For i = 1 To 10\nIf i = 3 Then i = 8\nr = r & i\nNext", "128910"},
        /* 19 */ {"For i = 1 To 3\nFor j = 1 To 3\nIf j = 2 Then Exit For\nr = r & i & j & \" \"\nNext\nNext", "11 21 31 "},
        /* 20 */ {"For i = 5 To 1\nr = \"ran\"\nNext\nr = r & i", "5"},
        /* 21 */ {"Dim a(2)\na(0) = 1: a(1) = 2: a(2) = 3\nFor Each v In a\nr = r + v\nv = 0\nNext\nr = r & a(0)", "61"},
        /* 22 */ {"For Each v In Items\nr = r & v\nNext", "a2c"},
        /* 23 */ {"For Each v In Items\nIf v = \"c\" Then Exit For\nr = r & v\nNext", "a2"},
        /* 24 */ {"For Each v In 5\nNext", "error 13"},
        /* 25 */ {"Do While i < 3\ni = i + 1\nLoop\nr = i", "3"},
        /* 26 */ {"Do Until i = 2: i = i + 1: Loop: r = i", "2"},
        /* 27 */ {"Do\ni = i + 1\nLoop Until i >= 5\nr = i", "5"},
        /* 28 */ {"Do\ni = i + 1\nLoop While i < 0\nr = i", "1"},
        /* 29 */ {"Do\ni = i + 1\nIf i = 4 Then Exit Do\nLoop\nr = i", "4"},
        /* 30 */ {"Do While Null\nr = 1\nLoop\nr = r & \"x\"", "x"},
        /* 31 */ {"While i < 4\ni = i + 1\nWend\nr = i", "4"},
        /* 32 */ {"Do\nWhile True\nExit Do\nWend\nLoop\nr = \"out\"", "out"},
        /* 33 */ {"For i = 1 To 2\nDo\nj = j + 1\nIf j > 3 Then Exit For\nLoop While j < i * 2\nNext\nr = i & j", "24"},
    };
    check(cases);
}

TEST(ScriptLanguage, ProceduresAndCalls) {
    const Case cases[] = {
        /* 0 */ {"Sub Inc(n)\nn = n + 1\nEnd Sub\na = 1\nInc a\nr = a", "2"},
        /* 1 */ {"Sub Inc(n)\nn = n + 1\nEnd Sub\na = 1\nCall Inc(a)\nr = a", "2"},
        /* 2 */ {"Sub Inc(n)\nn = n + 1\nEnd Sub\na = 1\nInc (a)\nr = a", "1"},
        /* 3 */ {"Sub Inc(n)\nn = n + 1\nEnd Sub\na = 1\nInc(a)\nr = a", "1"},
        /* 4 */ {"Sub Inc(ByVal n)\nn = n + 1\nEnd Sub\na = 1\nInc a\nr = a", "1"},
        /* 5 */ {"Function Twice(ByRef n)\nn = n * 2\nTwice = n\nEnd Function\na = 3\nr = Twice(a) & a", "66"},
        /* 6 */ {"Sub Fill(arr)\narr(1) = \"x\"\nEnd Sub\nDim a(1)\nFill a\nr = a(1)", "x"},
        /* 7 */ {"Sub Init(v)\nv = 5\nEnd Sub\nInit fresh\nr = fresh", "5"},
        /* 8 */ {"Function Fact(n)\nIf n <= 1 Then\nFact = 1\nElse\nFact = n * Fact(n - 1)\nEnd If\nEnd Function\nr = Fact(10)",
                 "3628800"},
        /* 9 */ {"Function F()\nF = \"a\"\nF = F & \"b\"\nEnd Function\nr = F()", "ab"},
        /* 10 */ {"Function F(n)\nF = 1\nIf n > 0 Then Exit Function\nF = 2\nEnd Function\nr = F(1) & F(0)", "12"},
        /* 11 */ {"Dim r\nSub S(n)\nr = \"a\"\nIf n Then Exit Sub\nr = \"b\"\nEnd Sub\nS True", "a"},
        /* 12 */ {"Sub S\nq = 5\nEnd Sub\nS\nr = q", "Empty"},
        /* 13 */ {"Dim g\nSub S\ng = 5\nEnd Sub\nS\nr = g", "5"},
        /* 14 */ {"Dim r\nSub S(a, b)\nr = a & \"-\" & b\nEnd Sub\nS (1) + 2, 3", "3-3"},
        /* 15 */ {"Dim r\nSub S(a, b)\nr = a & \"-\" & b\nEnd Sub\nS 1, -2", "1--2"},
        /* 16 */ {"Sub S(a)\nEnd Sub\nS", "error 450"},
        /* 17 */ {"Foo 1", "error 13"},
        /* 18 */ {"r = F\nFunction F\nF = 4\nEnd Function", "4"},
        /* 19 */ {"Function F\nF = 4\nEnd Function\nF = 5", "error 501"},
        /* 20 */ {"Dim n\nFunction T(v)\nn = n + 1\nT = v\nEnd Function\nx = T(False) And T(True)\ny = T(True) Or T(False)\nr = n",
                  "4"},
    };
    check(cases);
}

TEST(ScriptLanguage, ObjectsWithAndErr) {
    const Case cases[] = {
        /* 0 */ {"PageElements.Value(3) = 42\nr = PageElements.Value(3)", "42"},
        /* 1 */ {"Value(3) = 5\nr = Value(3) + PageElements.Value(3)", "10"},
        /* 2 */ {"Caption = \"x\"\nr = PageElements.Caption", "x"},
        /* 3 */ {"With PageElements\n.Caption = \"Hi\"\n.Value(1) = 2\nr = .Caption & .Value(1)\nEnd With", "Hi2"},
        /* 4 */ {"Set o = PageElements\no.Caption = \"c\"\nr = Caption", "c"},
        /* 5 */ {"x = 3\nPageElements.Twice x\nr = x", "6"},
        /* 6 */ {"x = 3\nTwice x\nr = x", "6"},
        /* 7 */ {"x = 3\nTwice (x)\nr = x", "3"},
        /* 8 */ {"Set o = Nothing\nr = o Is Nothing", "True"},
        /* 9 */ {"Set o = PageElements\nr = (o Is PageElements) & (o Is Items)", "TrueFalse"},
        /* 10 */ {"Set o = 5", "error 424"},
        /* 11 */ {"x = PageElements", "error 438"},
        /* 12 */ {"r = PageElements + 1", "error 438"},
        /* 13 */ {"r = Items(1)", "error 438"},
        /* 14 */ {"x = Nothing", "error 91"},
        /* 15 */ {"Set o = Nothing\nr = o.Caption", "error 424"},
        /* 16 */ {"x = 5\nr = x.Caption", "error 424"},
        /* 17 */ {"r = PageElements.NoSuch", "error 438"},
        /* 18 */ {"With 5\nEnd With", "error 424"},
        /* 19 */ {"On Error Resume Next\nx = 1 / 0\nr = Err.Number & \" \" & Err.Description & \" \" & Err.Source",
                  "11 Division by zero VBScript runtime error"},
        /* 20 */ {"On Error Resume Next\nErr.Raise 1234\nr = Err", "1234"},
        /* 21 */ {"On Error Resume Next\nErr.Raise 5000, \"Mine\", \"Bad\"\nr = Err.Number & Err.Source & Err.Description",
                  "5000MineBad"},
        /* 22 */ {"On Error Resume Next\nx = 1 / 0\nErr.Clear\nr = Err.Number", "0"},
        /* 23 */ {"On Error Resume Next\nx = 1 / 0\nOn Error Resume Next\nr = Err.Number", "0"},
        /* 24 */ {"On Error Resume Next\nOn Error GoTo 0\nx = 1 / 0", "error 11"},
        /* 25 */ {"Err.Raise 1234", "error 1234"},
        /* 26 */ {"On Error Resume Next\nFor i = 1 To 3\nx = 1 / (i - 2)\nr = r & i\nNext", "123"},
        /* 27 */ {"Dim r\nSub S\nr = r & \"a\"\nx = 1 / 0\nr = r & \"b\"\nEnd Sub\nOn Error Resume Next\nS\nr = r & \"c\"", "ac"},
        /* 28 */ {"On Error Resume Next\nFail\nr = Err.Number & Err.Source", "70Page"},
        /* 29 */ {"On Error Resume Next\nx = y(1)\nr = Err", "13"},
        /* 30 */ {"If Err Then r = 1 Else r = 2", "2"},
        /* 31 */ {"On Error Resume Next\nIf 1 / 0 Then\nr = 1\nElse\nr = 2\nEnd If\nr = r & \"x\"", "1x"},
        /* 32 */ {"On Error Resume Next\nDim a(1)\nr = a(5)\nr = Err.Number & \" \" & Err.Description", "9 Subscript out of range"},
    };
    check(cases);
}

TEST(ScriptLanguage, OperatorsAndLiterals) {
    const Case cases[] = {
        /* 0 */ {"r = -2^2", "-4"},
        /* 1 */ {"r = 2^-1", "0,5", "0.5"},
        /* 2 */ {"r = Not 1 = 2", "True"},
        /* 3 */ {"r = 2 + 3 * 4 ^ 2 / 8", "8"},
        /* 4 */ {"r = 7 \\ 2 Mod 2", "1"},
        /* 5 */ {"r = 10 Mod 4 \\ 2", "0"},
        /* 6 */ {"r = 2 * 3 \\ 4", "1"},
        /* 7 */ {"r = \"a\" & 1 + 2", "a3"},
        /* 8 */ {"r = 1 < 2 And 3 > 4 Or True", "True"},
        /* 9 */ {"r = True Xor True Or True", "False"},
        /* 10 */ {"r = 3 - 2 - 1", "0"},
        /* 11 */ {"r = 2 ^ 3 ^ 2", "64"},
        /* 12 */ {"r = (1 = 1) = True", "True"},
        /* 13 */ {"r = \"x\" & 1.5", "x1,5", "x1.5"},
        /* 14 */ {"r = \"0\" = 0", "True"},
        /* 15 */ {"x = \"0\"\nr = x = 0", "True"},
        /* 16 */ {"x = \"0\"\ny = 0\nr = x = y", "False"},
        /* 17 */ {"Const z = 0\nx = \"0\"\nr = x = z", "True"},
        /* 18 */ {"x = \"0\"\nr = x = -0", "True"},
        /* 19 */ {"x = \"10\"\nr = x > 9", "True"},
        /* 20 */ {"x = \"10\"\ny = 9\nr = x > y", "True"},
        /* 21 */ {"x = \"10\"\ny = \"9\"\nr = x > y", "False"},
        /* 22 */ {"x = \"1,5\"\nr = x = 1.5", "True", "False"},
        /* 23 */ {"r = 1 + Null", "Null"},
        /* 24 */ {"r = Null = Null", "Null"},
        /* 25 */ {"r = 1 / 0", "error 11"},
        /* 26 */ {"r = \"abc\" = 0", "error 13"},
        /* 27 */ {"r = 32767 + 1", "32768"},
        /* 28 */ {"r = #1/5/2024#", "05.01.2024", "1/5/2024"},
        /* 29 */ {"r = #2024-01-05# = #1/5/2024#", "True"},
        /* 30 */ {"r = #1/5/2024 13:05#", "05.01.2024 13:05:00", "1/5/2024 1:05:00 PM"},
        /* 31 */ {"r = #12/31/1899 6:30 PM#", "31.12.1899 18:30:00", "12/31/1899 6:30:00 PM"},
        /* 32 */ {"r = #13:05#", "13:05:00", "1:05:00 PM"},
        /* 33 */ {"r = Not 0", "-1"},
        /* 34 */ {"r = 1 + - - 1", "2"},
    };
    check(cases);
}
