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

#endif
