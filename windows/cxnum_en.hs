;
;	cxnum_en.hs: help for the cxnum plug-in in English, in the help browser's
;	source format. Put it in the runtime's hsphelp folder instead of cxnum.hs,
;	the Japanese help; its entries then show up with the functions of
;	cxnum.as. Each %sample runs as it stands, printing what its "; ->"
;	comments say.
;

%dll
cxnum

%ver
1.0.0

%date
2026/12/22

%author
the cxnum developers

%url


%note
Include cxnum.as to use these functions: #include "cxnum.as".
cxnum.dll goes beside the script or the runtime (hsp3.exe).
The left operand's type decides every operation: z * 2, not 2 * z. A complex value goes to a #deffunc or #defcfunc through a var parameter. cx_make tells more.

%type
Extension function

%group
Complex numbers

%port
Win


%index
cx_make
Makes a complex number from its real and imaginary parts

%prm
(re, im)
re : real part, a double (0 when omitted)
im : imaginary part, a double (0 when omitted)

%inst
Gives the complex value re + im*i. Ints are taken as doubles.

The left operand decides. The left operand's type decides every operation in the runtime: the right operand is converted to that type first. So -30 * M_PI / 180 is an int, 0: the int -30 makes M_PI the int 3. k / 5.0 with an int k is an int too: 7 / 5.0 is 1. And 2 * z is error 3: the int 2 makes z an int, which a complex value becomes only when its imaginary part is 0. Put the complex value or a double on the left: z * 2, M_PI * -30 / 180, double(k) / 5; where the order matters, make the left operand complex: cx_make(2, 0) - z.

Complex values go to your own commands and functions through var. A parameter that takes a value is int, double or str, the runtime's own types; a type that a plug-in adds has none. So a complex value reaches a #deffunc or #defcfunc through a var parameter, the caller's variable itself (or through array, for a whole array): pass a variable (or an element, a(2)), not an expression, and where the value is made, make it in a variable first: c = cx_make(-1, 0), then square_plus(z, c), not square_plus(z, cx_make(-1, 0)) (the sample's square_plus). Assigning to a var parameter changes the caller's variable. A #defcfunc returns a complex value with return, as any other value.

A complex value prints with six significant digits and the i before the exponent: 3-4i, 1ie+020, 2.5+1ie-005. Exponents have at least three digits (1e+006). When both parts are zero it prints as 0; a zero part is left out (5, 1i); infinities print as inf and NaN as nan.

Operators on a complex left operand: + - * / give a complex value, == and != an int (1 or 0). Every other operator gives error 4. * and / are (a+bi)*(c+di) = (ac-bd) + (ad+bc)i and (a+bi)/(c+di) = ((ac+bd) + (bc-ad)i)/(c*c+d*d); a part whose two products cancel, so that it lies more than 8 binades below its first product (below 2^-8 of it at the least), is taken from the exact products (while it is still at least 2^-12 of it, only where the plain part would be more than 2^10 ulps off); so each part of a product or quotient is within 2^10 ulps of its exact value (768 ulps at most, the quotient 771): with e = powf(2, -52), cx_make(1.0 + e, 1) * cx_make(1.0 + e, 1.0 + e * 2) is 4.93038e-032+2i, not 2i. A quotient by 0+0i is not an error: its parts are NaN (cx_make(1, 2) / 0 is NaN+NaN*i). int() of a complex value truncates its real part and gives error 3 when the imaginary part is not 0; double() gives the real part, or NaN when the imaginary part is not 0.

The functions follow their formulas operation by operation, so the signs of zero parts are part of each result. Where an intermediate value would overflow or underflow the double range, it is carried in a wider exponent range and only the result is rounded to doubles; so are the exponential, cosh and sinh past the C library's overflow (beyond |re| of about 709.78 for cx_exp, cx_sinh and cx_cosh, beyond |im| of about 710.48 for cx_sin and cx_cos). Where two terms of a formula would cancel the digits of a part of the result, that step is computed in an identical form that does not, or with twice the precision. So wherever both parts of a formula's exact value are doubles, the result is finite and each part lies within 2^10 ulps (units in the last place) of that exact value, however small beside the other (a zero or subnormal part judged on the size of the value; cx_gamma, an approximation, in norm): cx_tan(cx_make(0.7, 20)) is 8.37308e-018+1i, not 1i. Where it does not hold: the arccosine's real part on the real axis from 1, which is +0, and where its constant cancels (see cx_acos); cx_pow with a complex exponent, for a part smaller than about |w log z| 2^-63 of the other and beyond |w| = 2^53 (see cx_pow); cx_gamma beyond |z| = 2^53, where it is not measured; and where a part of the exact value itself overflows: there the result is the formula evaluated in doubles, whose infinite or NaN parts can reach the other part too: cx_cosh(cx_make(800, 0)) is NaN+NaN*i, and cx_exp(cx_make(800, 0)) is +inf+NaN*i though the exact imaginary part is 0. Two results look like faults and are the formula's: the arccosine's real part of about -6.12e-17 next to the real axis beyond 1 (see cx_acos), and cx_gamma turned by its double constants at a huge imaginary part (see cx_gamma).

Errors: 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
#module cx
#defcfunc square_plus var z, var c
    return z * z + c
#global

z = cx_make(3, -4)
mes z                  ; -> 3-4i
mes z * cx_make(1, 2)  ; -> 11+2i
mes z * 2              ; -> 6-8i
mes cx_make()          ; -> 0
mes cx_make(0, 1e20)   ; -> 1ie+020
c = cx_make(-1, 0)
mes square_plus(z, c)  ; -> -8-24i

%href
cx_polar
cx_re
cx_im


%index
cx_polar
Makes a complex number from its modulus and argument

%prm
(r, theta)
r     : modulus, a double (0 when omitted)
theta : argument in radians, a double (0 when omitted)

%inst
Gives r*cos(theta) + r*sin(theta)*i.

Errors: 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_polar(2, 0)              ; -> 2
mes cx_polar(2, 1.5707963267948966)   ; -> 1.22465e-016+2i

%href
cx_make
cx_abs
cx_arg


%index
cx_abs
Modulus of a complex number

%prm
(z)
z : a complex value

%inst
Gives sqrt(re*re + im*im) as a double. The squares are carried past the double range, so cx_abs(cx_make(1e200, 1e200)) is about 1.414e200 and cx_abs(cx_make(3e-320, 4e-320)) is 5e-320; only a modulus beyond the largest double gives inf.

Errors: 5 when the argument is missing, 6 when it is not a complex value (an int or double too), 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_abs(cx_make(3, 4))   ; -> 5.000000

%href
cx_arg
cx_polar


%index
cx_arg
Argument of a complex number

%prm
(z)
z : a complex value

%inst
Gives atan2(im, re) as a double, in [-pi, pi]. It follows the sign of a zero imaginary part: -1+0i gives pi, -1-0i gives -pi. 0+0i gives 0.

Errors: 5 when the argument is missing, 6 when it is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_arg(cx_make(-1, 0))      ; -> 3.141593
mes cx_arg(cx_make(-1, -0.0))   ; -> -3.141593

%href
cx_abs
cx_polar
cx_log


%index
cx_conj
Complex conjugate

%prm
(z)
z : a complex value

%inst
Gives re - im*i. A zero imaginary part changes its sign too: 1+0i gives 1-0i.

Errors: 5 when the argument is missing, 6 when it is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_conj(cx_make(1, 2))   ; -> 1-2i

%href
cx_re
cx_im


%index
cx_re
Real part of a complex number

%prm
(z)
z : a complex value

%inst
Gives the real part as a double.

Errors: 5 when the argument is missing, 6 when it is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_re(cx_make(1.5, -2))   ; -> 1.500000

%href
cx_im
cx_make


%index
cx_im
Imaginary part of a complex number

%prm
(z)
z : a complex value

%inst
Gives the imaginary part as a double.

Errors: 5 when the argument is missing, 6 when it is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_im(cx_make(1.5, -2))   ; -> -2.000000

%href
cx_re
cx_make


%index
cx_log
Natural logarithm

%prm
(z)
z : a complex value

%inst
Gives the principal logarithm log|z| + arg(z)*i; the imaginary part lies in [-pi, pi] and follows the sign of a zero imaginary part of z: -1+0i gives pi*i, -1-0i gives -pi*i. cx_log of 0 gives -inf+0i. The squared modulus is carried past the double range: cx_log(cx_make(1e-200, 0)) is -460.517. Near the unit circle (|z|^2 within 2^-9 of 1), where |z|^2 rounds against 1, log|z| is taken as log1p(|z|^2 - 1)/2 with |z|^2 - 1 formed exactly: cx_log(cx_make(1, 1e-10)) is 5e-021+1ie-010, and cx_log(cx_make(0.6, 0.8)) is 2.22045e-017+0.927295i, not 0.927295i (the doubles 0.6 and 0.8 lie just outside the unit circle). Every function whose formula takes a logarithm takes this log|z|.

Errors: 5 when the argument is missing, 6 when it is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_log(cx_make(-1, 0))   ; -> 3.14159i
mes cx_log(cx_make(3, 4))    ; -> 1.60944+0.927295i

%href
cx_log10
cx_exp
cx_pow


%index
cx_log10
Common logarithm

%prm
(z)
z : a complex value

%inst
Gives cx_log(z) divided by cx_log(10+0i) as a full complex quotient. So cx_log10 of 0 gives -inf+NaN*i: the infinite real part meets the zero imaginary part of log 10 inside the quotient. 1 gives 0. Near the unit circle it keeps the digits cx_log keeps there: cx_log10(cx_make(1, 7.7e-19)) is 1.28747e-037+3.34407ie-019.

Errors: 5 when the argument is missing, 6 when it is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_log10(cx_make(-1, 0))   ; -> 1.36438i
mes cx_log10(cx_make(0, 0))    ; -> -infnani

%href
cx_log


%index
cx_exp
Exponential

%prm
(z)
z : a complex value

%inst
Gives e^re*cos(im) + e^re*sin(im)*i. Nothing is special-cased: exp(pi*i) keeps the rounding residue 1.2246e-16 of sin(pi), and +inf+0i gives +inf+NaN*i (an infinity times a zero sine). -inf+1i gives 0. From re of 709.78, where the C library's exp overflows, e^re is carried past the double range, so a part is finite wherever cos(im) or sin(im) brings it back into range: cx_exp(cx_make(710, 0.785)) is 1.5803e+308+1.57904ie+308. Where a part of the exact value overflows, both parts are the formula's in doubles: cx_exp(cx_make(800, 0)) is +inf+NaN*i, the infinite e^800 times the zero sine.

Errors: 5 when the argument is missing, 6 when it is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_exp(cx_make(1, 0))                   ; -> 2.71828
mes cx_exp(cx_make(0, 3.141592653589793))   ; -> -1+1.22465ie-016
mes cx_exp(cx_make(710, 0.785))             ; -> 1.5803e+308+1.57904ie+308

%href
cx_log
cx_pow


%index
cx_pow
Power

%prm
(z, w)
z : the base, a complex value
w : the exponent, a complex value

%inst
Gives z to the power w. The base is read first, then the exponent. The squared modulus of the base is carried past the double range, and a power beyond it gives its value to the steps that follow; where the real pow or exp overflows while both parts of the result are doubles, the result is finite: cx_pow(cx_make(2, 2), cx_make(682.9, 0)) is -1.48806e+308+1.74229ie+308.

With a complex exponent (a non-zero imaginary part) it is exp(w*log z). Where its plain evaluation could lose digits (w*log z large, or a part of the result near zero: Im(w*log z) near a multiple of pi/2), w*log z is carried beyond double precision: log z in two doubles, the product exact, the angle reduced exactly; so cx_pow(cx_make(2, 0), cx_make(0, 1e15)) is 0.289222-0.957262i. For |w| up to 2^53 each part is then within 2^10 ulps of exp(w*log z), but a part smaller than about |w log z| 2^-63 of the other can be further off; beyond |w| = 2^53 the angle can be off by up to |Im(w log z)| 2^-106 radians (bases whose logarithm is exact, a power of 2 on an axis, keep full accuracy at any size). With a real exponent c:
- A negative real base -a raised to c, where 2c is a whole number, turns by exact quarter turns: a^c, a^c*i, -a^c or -a^c*i, with exact zero parts. (-4)^0.5 is exactly 2i, (-4)^1.5 is -8i, (-4)^-1.5 is 0.125i. The sign of a zero imaginary part is not looked at here.
- An imaginary base b*i raised to a whole c turns the same way: (2i)^3 is exactly -8i.
- Every other base takes the polar form |z|^c * (cos(c*theta) + sin(c*theta)*i), with theta = arg z. So (-8)^(1/3) gives the principal value 1+1.73205i, not -2, and -8-0i gives its conjugate. A positive real base gives a^c+0i; 0^0 is 1, 0^2 is 0 and 0^-1 is +inf. Where c*theta lies near a nonzero multiple of pi/2, so that the part that is its cosine or sine would keep only rounding (the square root near the negative real axis, whole powers near the axes), c*theta is taken apart exactly (see cx_sqrt). Near the unit circle (|z|^2 within 2^-9 of 1), a power c with |c| of 2^9 or more takes |z|^c from the careful log|z| of cx_log: cx_pow(cx_make(1, 1.0 / 1073741824), cx_make(powf(2, 61), 0)), (1 + 2^-30*i)^(2^61), is 0.646451-2.64029i, and the modulus of (0.6+0.8i)^1e15 is 1.0224528.

Errors: 5 when an argument is missing, 6 when one is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
b = cx_make(-4, 0)
mes cx_pow(b, cx_make(0.5, 0))                    ; -> 2i
mes cx_pow(b, cx_make(1.5, 0))                    ; -> -8i
mes cx_pow(cx_make(-8, 0), cx_make(1.0 / 3, 0))   ; -> 1+1.73205i
mes cx_pow(cx_make(0, 1), cx_make(0, 1))          ; -> 0.20788
mes cx_pow(cx_make(2, 0), cx_make(0, 1e15))        ; -> 0.289222-0.957262i
mes cx_pow(cx_make(1, 1.0 / 1073741824), cx_make(powf(2, 61), 0))   ; -> 0.646451-2.64029i

%href
cx_sqrt
cx_exp
cx_log


%index
cx_sqrt
Square root

%prm
(z)
z : a complex value

%inst
Gives cx_pow(z, 0.5+0i), the principal square root. A negative real z gives an exact imaginary result whatever the sign of its zero imaginary part: -4+0i and -4-0i both give 0+2i. So on the cut, the negative real axis, the sign of a zero imaginary part does not choose the side, unlike cx_log and cx_arg; a nonzero one, however small, does: -4-1e-300i gives 2.5e-301-2i. 4 gives 2, 0 gives 0; other values take the polar form (3+4i gives 2+1i). Near the negative real axis, where cos(theta/2) would cancel, theta's distance to pi is taken exactly: cx_sqrt(cx_make(-1.904e295, 1.733e271)) is 1.9858e+123+4.36348ie+147. cx_sqrt(cx_make(1e-300, 1e-300)) is 1.09868e-150+4.5509ie-151: the squares are carried past the double range.

Errors: 5 when the argument is missing, 6 when it is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_sqrt(cx_make(-4, -0.0))   ; -> 2i
mes cx_sqrt(cx_make(3, 4))       ; -> 2+1i
mes cx_sqrt(cx_make(1e-300, 1e-300))   ; -> 1.09868e-150+4.5509ie-151

%href
cx_pow


%index
cx_sin
Sine

%prm
(z)
z : a complex value

%inst
Gives sin(re)*cosh(im) + cos(re)*sinh(im)*i. From |im| of 710, where cosh and sinh near the largest double (they overflow beyond about 710.48), the formula is carried past the double range, so the result is finite wherever both parts of sin z are doubles: cx_sin(cx_make(0.869, -710.6456)) is 1.62685e+308-1.37528ie+308. Where a part of sin z itself overflows, both parts are the formula's in doubles: cx_sin(cx_make(1, 800)) is +inf+inf*i.

Errors: 5 when the argument is missing, 6 when it is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_sin(cx_make(1, 1))   ; -> 1.29846+0.634964i
mes cx_sin(cx_make(0.869, -710.6456))   ; -> 1.62685e+308-1.37528ie+308

%href
cx_cos
cx_tan
cx_asin
cx_sinh


%index
cx_cos
Cosine

%prm
(z)
z : a complex value

%inst
Gives cos(re)*cosh(im) - sin(re)*sinh(im)*i, the imaginary part as a negated product: cos(1+0i) has the imaginary part -0, cos(1-0i) +0, cos(0) gives 1-0i. Past |im| of 710 it is carried as cx_sin is: cx_cos(cx_make(0.869, -710.6456)) is 1.37528e+308+1.62685ie+308, and cx_cos(cx_make(1, 800)) is +inf-inf*i.

Errors: 5 when the argument is missing, 6 when it is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_cos(cx_make(1, 1))   ; -> 0.83373-0.988898i

%href
cx_sin
cx_tan
cx_acos
cx_cosh


%index
cx_tan
Tangent

%prm
(z)
z : a complex value

%inst
Gives cx_sin(z) / cx_cos(z). For a real z (imaginary part +0 or -0) it is the real tangent with imaginary part +0. From |im| of 2.75, where the two terms of the real part cancel (cosh^2(im) - sinh^2(im) = 1 keeps only their rounding), the real part is taken in its identical form sin(re)*cos(re) / |cos z|^2 (below 4 only where the plain one would be more than 2^10 ulps off): cx_tan(cx_make(0.7, 20)) is 8.37308e-018+1i, not 1i. From |im| of 350, where the quotient's squares would overflow, they are carried past the double range: cx_tan(cx_make(0.5, 400)) is 1i. Beyond |im| of 512 the result is +-i with a real part of zero, of the sign of its exact value (which lies below 2^-1400); so it is finite up to the largest double: cx_tan(cx_make(0.5, 1e300)) is 1i.

Errors: 5 when the argument is missing, 6 when it is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_tan(cx_make(1, 1))   ; -> 0.271753+1.08392i
mes cx_tan(cx_make(1, 0))   ; -> 1.55741
mes cx_tan(cx_make(0.5, 400))   ; -> 1i
mes cx_tan(cx_make(0.7, 20))    ; -> 8.37308e-018+1i

%href
cx_sin
cx_cos
cx_atan
cx_tanh


%index
cx_asin
Arcsine

%prm
(z)
z : a complex value

%inst
Gives -i*log(i*z + sqrt(1 - z*z)). On the cut beyond +-1 the value does not depend on the sign of a zero imaginary part, unlike cx_log and cx_arg: asin(2) is 1.5708-1.31696i and asin(-2) is -1.5708+1.31696i for 0i and -0i alike; a nonzero imaginary part chooses the side: asin(cx_make(2, 1e-300)) is 1.5708+1.31696i. asin(1) is pi/2, asin(-1) is -pi/2-0i. Where a step would cancel the digits of a part of the result, it is computed in an identical form that does not: next to the segment from -1 to 1 (im*im below 2^-16 of the real part of 1 - z*z, where the imaginary part is below about 2^-8) and for small z (both parts below 2^-8), the real part of the logarithm from log1p, so that asin(0.5) is pi/6 with an imaginary part of exactly +0; within about 2^-11 of +-1 (both parts of 1 - z*z below 2^-10), 1 - z*z from exact squares; and where i*z and sqrt(1 - z*z) cancel (im > 0 with |re| + |im| beyond 8, and the negative real axis beyond -8), their sum as 1/(sqrt(1 - z*z) - i*z). So asin(cx_make(1e-20, 1e-20)) is 1e-020+1ie-020. Parts beyond 2^250 or below 2^-250 are carried past the double range.

Errors: 5 when the argument is missing, 6 when it is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_asin(cx_make(1, 1))   ; -> 0.666239+1.06128i
mes cx_asin(cx_make(2, 0))   ; -> 1.5708-1.31696i

%href
cx_acos
cx_sin
cx_asinh


%index
cx_acos
Arccosine

%prm
(z)
z : a complex value

%inst
Gives pi/2 - cx_asin(z), part by part (a zero imaginary part of cx_asin(z) gives +0). On the cut, as in cx_asin, the sign of a zero imaginary part is not looked at: acos(2) is +0+1.31696i, acos(-2) is pi-1.31696i; acos(1) is 0, acos(-1) is pi, acos(0) is pi/2. cx_asin's care carries over. pi/2 is the double 1.5707963267948966, which lies 6.1e-17 below pi/2. Where the real part is below 1/8 (next to z = 1, and in a wedge about the real axis beyond 1 up to |z| = 8), it is that double minus cx_asin's real part carried to twice the precision, within 2^10 ulps of the formula's value; so next to the real axis beyond 1 the real part is about -6.12e-17, the constant's own shortfall: acos(cx_make(2, 1e-20)) is -6.12266e-017-1.31696i, while on the axis it stays +0 (acos(2) above). Where the true real part lies within about 1e-19 of 6.12e-17 (next to 2 + 1.0606e-16i), the formula's value is near zero, and the real part is within about 2e-32 of it, more than 2^10 ulps of so small a value.

Errors: 5 when the argument is missing, 6 when it is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_acos(cx_make(1, 1))   ; -> 0.904557-1.06128i
mes cx_acos(cx_make(-1, 0))  ; -> 3.14159
mes cx_acos(cx_make(2, 1e-20))   ; -> -6.12266e-017-1.31696i

%href
cx_asin
cx_cos
cx_acosh


%index
cx_atan
Arctangent

%prm
(z)
z : a complex value

%inst
Gives (i/2)*log((1 - i*z)/(1 + i*z)). At the singular points: atan(i) is NaN+NaN*i and atan(-i) is NaN-inf*i. On the cut beyond +-i, for either sign of a zero real part: atan(2i) is 1.5708+0.549306i, atan(-2i) is -1.5708-0.549306i. Where the quotient's modulus is near 1, next to the real axis and at large z (4*|im| below 2^-5 of |1 + i*z|^2), the real part of the logarithm comes from log1p of the exact |1 - i*z|^2 - |1 + i*z|^2 = 4*im, so that the small imaginary part keeps its digits: atan(cx_make(1, 1e300)) is 1.5708+1ie-300. There, beyond |im| of 2^53, the quotient's imaginary part is taken from its exact value -2*re, which keeps the sign of the result: atan(cx_make(1, 1e17)) is 1.5708+1ie-017. Parts beyond 2^250 or below 2^-250 are carried past the double range.

Errors: 5 when the argument is missing, 6 when it is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_atan(cx_make(1, 1))   ; -> 1.01722+0.402359i
mes cx_atan(cx_make(0, 1))   ; -> nannani

%href
cx_tan
cx_atanh


%index
cx_sinh
Hyperbolic sine

%prm
(z)
z : a complex value

%inst
Gives (exp(z) - exp(-z)) / 2. From |re| of 709 the formula is carried past the double range, exp(|re|) past its overflow at about 709.78 included, so the result is finite wherever both parts of sinh z are doubles: sinh(cx_make(709.5, 1)) is 3.66051e+307+5.70091ie+307, sinh(cx_make(710.2, 1)) is 7.37136e+307+1.14802ie+308. Where a part of sinh z itself overflows, both parts are the formula's in doubles: sinh(cx_make(800, 1)) is NaN+NaN*i. For 0 < |re| < 2^-9, where exp(re) and exp(-re) cancel, their difference is taken as 2*sinh(re): cx_sinh(cx_make(1e-20, 0)) is 1e-020. sinh(-0+0i) is +0+0i.

Errors: 5 when the argument is missing, 6 when it is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_sinh(cx_make(1, 1))     ; -> 0.634964+1.29846i
mes cx_sinh(cx_make(710.2, 1)) ; -> 7.37136e+307+1.14802ie+308
mes cx_sinh(cx_make(800, 1))   ; -> nannani
mes cx_sinh(cx_make(1e-20, 0))   ; -> 1e-020

%href
cx_cosh
cx_tanh
cx_asinh
cx_sin


%index
cx_cosh
Hyperbolic cosine

%prm
(z)
z : a complex value

%inst
Gives (exp(z) + exp(-z)) / 2. cosh(0) is 1+0i. From |re| of 709 the formula is carried past the double range, exp(|re|) past its overflow included, as in cx_sinh: cosh(cx_make(710.2, 0)) is 1.3643e+308. Where a part of cosh z itself overflows, both parts are the formula's in doubles: cosh(cx_make(800, 0)) is NaN+NaN*i. For 0 < |re| < 2^-9 and im not 0, the difference exp(re) - exp(-re) in its imaginary part is taken as 2*sinh(re).

Errors: 5 when the argument is missing, 6 when it is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_cosh(cx_make(1, 1))   ; -> 0.83373+0.988898i
mes cx_cosh(cx_make(800, 0)) ; -> nannani

%href
cx_sinh
cx_tanh
cx_acosh
cx_cos


%index
cx_tanh
Hyperbolic tangent

%prm
(z)
z : a complex value

%inst
Gives cx_sinh(z) / cx_cosh(z). For a real z (imaginary part +0 or -0) it is the real tanh with imaginary part +0. From |re| of 2.75, where the two terms of the imaginary part cancel (cosh^2(re) - sinh^2(re) = 1), the imaginary part is taken in its identical form sin(im)*cos(im) / |cosh z|^2 (below 4 only where the plain one would be more than 2^10 ulps off): tanh(cx_make(20, 0.7)) is 1+8.37308ie-018, not 1. From |re| of 350 the quotient's squares are carried past the double range: tanh(cx_make(400, 0.5)) is 1. Beyond |re| of 512 the result is +-1 with an imaginary part of zero, of the sign of its exact value (which lies below 2^-1400); so it is finite up to the largest double, also past 709.78, where exp overflows. It keeps the care of cx_sinh and cx_cosh for small re.

Errors: 5 when the argument is missing, 6 when it is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_tanh(cx_make(1, 1))   ; -> 1.08392+0.271753i
mes cx_tanh(cx_make(1, 0))   ; -> 0.761594
mes cx_tanh(cx_make(20, 0.7))   ; -> 1+8.37308ie-018

%href
cx_sinh
cx_cosh
cx_atanh
cx_tan


%index
cx_asinh
Inverse hyperbolic sine

%prm
(z)
z : a complex value

%inst
Gives log(z + sqrt(z*z + 1)). On the cut beyond +-i: asinh(2i) is 1.31696+1.5708i, asinh(-2i) is -1.31696-1.5708i, for either sign of a zero real part. As in cx_asin, steps that would cancel are computed in identical forms: next to the segment from -i to i (re*re below 2^-16 of the real part of z*z + 1) and for small z, the real part of the logarithm from log1p; within about 2^-11 of +-i, z*z + 1 from exact squares; and where z and sqrt(z*z + 1) cancel (re < 0 with |re| + |im| beyond 8, and the negative imaginary axis beyond -8i), their sum as 1/(sqrt(z*z + 1) - z). Parts beyond 2^250 or below 2^-250 are carried past the double range.

Errors: 5 when the argument is missing, 6 when it is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_asinh(cx_make(1, 1))   ; -> 1.06128+0.666239i
mes cx_asinh(cx_make(0, 2))   ; -> 1.31696+1.5708i

%href
cx_sinh
cx_asin


%index
cx_acosh
Inverse hyperbolic cosine

%prm
(z)
z : a complex value

%inst
Gives log(z + sqrt(z - 1)*sqrt(z + 1)). acosh(1) is 0, acosh(-1) is pi*i, acosh(0) is pi/2*i, acosh(-2) is 1.31696+pi*i for either sign of a zero imaginary part, acosh(0.5) is pi/3*i with a real part of exactly +0. Next to the segment from -1 to 1 (im*im below 2^-12 of 1 - re*re + im*im, where the real part is below about 2^-6) and near +-1 (both parts within 2^-14 of it), where the logarithm's argument has a modulus near 1, its real part comes from log1p of the exact |z + m|^2 - |z - m|^2 = 4*Re(m*conj(z)), m = sqrt(z - 1)*sqrt(z + 1): acosh(cx_make(1, 1e-300)) is 1e-150+1ie-150 and acosh(cx_make(0.3, 0.003)) is 0.00314485+1.26611i. Parts beyond 2^500 or below 2^-500 are carried past the double range.

Errors: 5 when the argument is missing, 6 when it is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_acosh(cx_make(1, 1))    ; -> 1.06128+0.904557i
mes cx_acosh(cx_make(-1, 0))   ; -> 3.14159i

%href
cx_cosh
cx_acos


%index
cx_atanh
Inverse hyperbolic tangent

%prm
(z)
z : a complex value

%inst
Gives (1/2)*log((1 + z)/(1 - z)). At the singular points: atanh(1) is NaN+NaN*i and atanh(-1) is -inf+NaN*i. On the cut beyond +-1, for either sign of a zero imaginary part: atanh(2) is 0.549306-1.5708i, atanh(-2) is -0.549306+1.5708i. Where the quotient's modulus is near 1, next to the imaginary axis and at large z (4*|re| below 2^-5 of |1 - z|^2), the real part of the logarithm comes from log1p of the exact |1 + z|^2 - |1 - z|^2 = 4*re: atanh(cx_make(1e300, 1)) is 1e-300+1.5708i. There, beyond |re| of 2^53, the quotient's imaginary part is taken from its exact value 2*im: atanh(cx_make(1e17, 1)) is 1e-017+1.5708i. Parts beyond 2^250 or below 2^-250 are carried past the double range.

Errors: 5 when the argument is missing, 6 when it is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_atanh(cx_make(1, 1))   ; -> 0.402359+1.01722i
mes cx_atanh(cx_make(2, 0))   ; -> 0.549306-1.5708i

%href
cx_tanh
cx_atan


%index
cx_proj
Projection of doubly infinite values

%prm
(z)
z : a complex value

%inst
Gives +inf+0i when both parts of z are infinite, of either sign; every other value comes back unchanged (one finite or NaN part keeps the whole value).

Errors: 5 when the argument is missing, 6 when it is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
big = 1e300 * 1e300
mes cx_proj(cx_make(big, -big))   ; -> inf
mes cx_proj(cx_make(2, 3))        ; -> 2+3i

%href
cx_make


%index
cx_gamma
Gamma function

%prm
(z)
z : a complex value

%inst
Gives Gamma(z). Whole real arguments: 1 to 169 give the factorial (z-1)! exactly as a running product (gamma(5) is 24); 170 and above give +inf; the poles 0, -1, -2, ... give +inf at even and -inf at odd numbers, with a zero imaginary part. Where the real part is below 0.5 it uses the reflection pi / (sin(pi*z) * Gamma(1 - z)); elsewhere Windschitl's form of Stirling's approximation. So cx_gamma is an approximation, not Gamma to the last digit: it is about 0.6 % high at 0.5 (gamma(0.5) gives 1.78319, not 1.77245), gamma(1.5) gives 0.886241 (true: 0.886227), gamma(1+i) gives 0.498023-0.154935i (true: 0.498016-0.154950i), good to about five digits, and it is closer further right: gamma(10.5) gives 1133278.389, true to those digits. Left of 0.5 the reflection carries the error of the approximation at 1 - z. Near the poles (|Re z| at least 2^8 times the distance to the nearest integer n, and in the reflection wherever |1 - z| >= 20), sin(pi*z) is taken from z - n with the true pi, not the double pi of the formula, which would move the poles: cx_gamma(cx_make(-3, 1e-20)) is -0.209353+1.66667ie+019. From |z| = 20, where the powers would multiply the rounding of their bases by |z| and z*sinh(1/z) cancels, Windschitl's form is evaluated from its exponent in two doubles, z*sinh(1/z) by its series: cx_gamma(cx_make(100, 500)) is -2.12366e-073+1.34603ie-072. So for |z| up to 2^53 the result is finite and within 2^10 ulps (in norm) of the formula's exact value wherever that is a double (beyond 2^53 it is not measured). The formula's e and 2*pi are doubles, and the logarithm of the double e lies 5.3e-17 below 1, which turns the result by Im z * 5.3e-17 radians: cx_gamma(cx_make(7.434296739221605e11, 1.4337779417340613e13)) is 0.983514+0.182957i, where Gamma is 0.983615+0.1822i. Its intermediates are carried past the double range: 810*z^6, sin(pi*z) where it overflows (beyond |im| of about 226) and Gamma(1 - z) where its square would (left of about -95): cx_gamma(cx_make(2, 200)) is 8.94628e-134+2.42871ie-133, cx_gamma(cx_make(-100.5, 0)) is -3.35369e-159, cx_gamma(cx_make(-3.8722, 306.0946)) is 5.0885e-220+1.08536ie-220.

Errors: 5 when the argument is missing, 6 when it is not a complex value, 32 when "(" or ")" is missing or there is a surplus argument.

%sample
#include "cxnum.as"
mes cx_gamma(cx_make(5, 0))    ; -> 24
mes cx_gamma(cx_make(-1, 0))   ; -> -inf
mes cx_gamma(cx_make(1, 1))    ; -> 0.498023-0.154935i
mes cx_gamma(cx_make(0.5, 0))  ; -> 1.78319
mes cx_gamma(cx_make(-100.5, 0))   ; -> -3.35369e-159
mes cx_gamma(cx_make(-3, 1e-20))    ; -> -0.209353+1.66667ie+019

%href
cx_exp
cx_pow
