;	cxnum.as: complex numbers for HSP 3 scripts
;	#include "cxnum.as", then: z = cx_make(3, -4) : mes z   ; 3-4i
#ifndef __cxnum__
#define __cxnum__

#regcmd "_hsp3cmdinit@4","cxnum.dll",1

#cmd cx_make $00	; cx_make(re, im): re + im*i
#cmd cx_abs $01	; cx_abs(z): modulus, a double
#cmd cx_arg $02	; cx_arg(z): argument in [-pi, pi], a double
#cmd cx_conj $03	; cx_conj(z): conjugate
#cmd cx_polar $04	; cx_polar(r, theta): r*cos(theta) + r*sin(theta)*i
#cmd cx_re $05	; cx_re(z): real part, a double
#cmd cx_im $06	; cx_im(z): imaginary part, a double

#cmd cx_log $10	; cx_log(z): natural logarithm, imaginary part in [-pi, pi]
#cmd cx_log10 $11	; cx_log10(z): common logarithm
#cmd cx_exp $14	; cx_exp(z): exponential
#cmd cx_pow $15	; cx_pow(z, w): z to the power w
#cmd cx_sqrt $16	; cx_sqrt(z): square root

#cmd cx_sin $20	; cx_sin(z): sine
#cmd cx_cos $21	; cx_cos(z): cosine
#cmd cx_tan $22	; cx_tan(z): tangent
#cmd cx_asin $28	; cx_asin(z): arcsine
#cmd cx_acos $29	; cx_acos(z): arccosine
#cmd cx_atan $2A	; cx_atan(z): arctangent
#cmd cx_sinh $30	; cx_sinh(z): hyperbolic sine
#cmd cx_cosh $31	; cx_cosh(z): hyperbolic cosine
#cmd cx_tanh $32	; cx_tanh(z): hyperbolic tangent
#cmd cx_asinh $38	; cx_asinh(z): inverse hyperbolic sine
#cmd cx_acosh $39	; cx_acosh(z): inverse hyperbolic cosine
#cmd cx_atanh $3A	; cx_atanh(z): inverse hyperbolic tangent

#cmd cx_proj $40	; cx_proj(z): +inf + 0i when both parts are infinite, else z
#cmd cx_gamma $41	; cx_gamma(z): the Gamma function

#endif
