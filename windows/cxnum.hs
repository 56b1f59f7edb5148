;
;	cxnum.hs: cxnum プラグインのヘルプ (ヘルプブラウザのソース形式、Shift_JIS)。
;	ランタイムの hsphelp フォルダに置くと、cxnum.as の関数の説明がヘルプ
;	ブラウザに出ます。英語版は cxnum_en.hs で、置くのはどちらか一方です。
;	各 %sample はそのまま実行でき、"; ->" のコメントどおりに出力します。
;

%dll
cxnum

%ver
1.0.0

%date
2026/12/22

%author
cxnum 開発者

%url


%note
cxnum.as をインクルードしてください (#include "cxnum.as")。
cxnum.dll は、スクリプトかランタイム (hsp3.exe) と同じフォルダに置きます。

%type
拡張関数

%group
複素数関数

%port
Win


%index
cx_make
実部と虚部から複素数を作る

%prm
(re, im)
re : 実部 (実数、省略時は 0)
im : 虚部 (実数、省略時は 0)

%inst
複素数 re + im*i を返します。整数を渡すと実数として扱います。

複素数を文字列にすると (mes や str()、文字列との連結)、有効数字 6 桁の文字列形式になり、虚部の i は指数部の前に付きます: 3-4i、1ie+020、2.5+1ie-005。指数部は 3 桁以上です (1e+006)。実部と虚部がどちらも 0 なら 0 とだけ書かれ、0 の部分は省かれます (5、1i)。無限大は inf、NaN は nan と書かれます。

左辺が複素数のときの演算子: + - * / は複素数を、== と != は整数 (1 か 0) を返します。それ以外の演算子はエラー 4 になります。複素数の int() は実部の小数部を切り捨てた値で、虚部が 0 でなければエラー 3 になります。double() は実部を返し、虚部が 0 でなければ NaN を返します。

各関数は定義式を演算ごとにそのとおり計算するので、0 である部分の符号 (+0 か -0 か、符号付きゼロ) も結果のうちです。途中の値が double の範囲を超えてオーバーフローやアンダーフローを起こす所では、その値を指数部の範囲を広げた形 (拡張指数範囲) で保持し、最後の結果だけを double に丸めます。式の 2 つの項が打ち消し合って結果の桁が失われる (桁落ちする) 所では、その段階を、値が等しく桁落ちしない式に置き換えて計算します (桁落ち対策)。そのため、定義式の値が有限なら結果も有限です。例外は C ライブラリ自身の exp、cosh、sinh がオーバーフローする所だけで、cx_exp、cx_sinh、cx_cosh、cx_tanh では |re| が約 709.78 を超えるとき、cx_sin、cx_cos、cx_tan では |im| が約 710.5 を超えるときです。

エラー: 「(」か「)」がないときや引数が多すぎるときは 32 になります。

%sample
#include "cxnum.as"
z = cx_make(3, -4)
mes z                  ; -> 3-4i
mes z * cx_make(1, 2)  ; -> 11+2i
mes cx_make()          ; -> 0
mes cx_make(0, 1e20)   ; -> 1ie+020

%href
cx_polar
cx_re
cx_im


%index
cx_polar
絶対値と偏角から複素数を作る

%prm
(r, theta)
r     : 絶対値 (実数、省略時は 0)
theta : 偏角 (ラジアン単位の実数、省略時は 0)

%inst
r*cos(theta) + r*sin(theta)*i を返します。

エラー: 「(」か「)」がないときや引数が多すぎるときは 32 になります。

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
複素数の絶対値を返す

%prm
(z)
z : 複素数

%inst
sqrt(re*re + im*im) を実数で返します。2 乗した値は double の範囲を超えても拡張指数範囲で保持するので、cx_abs(cx_make(1e200, 1e200)) は約 1.414e200、cx_abs(cx_make(3e-320, 4e-320)) は 5e-320 になります。inf になるのは、絶対値そのものが double の最大値を超えるときだけです。

エラー: 引数がないときは 5、引数が複素数でないとき (整数や実数でも) は 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

%sample
#include "cxnum.as"
mes cx_abs(cx_make(3, 4))   ; -> 5.000000

%href
cx_arg
cx_polar


%index
cx_arg
複素数の偏角を返す

%prm
(z)
z : 複素数

%inst
atan2(im, re) を実数で返します。値は [-pi, pi] の範囲です。虚部が 0 のときは、その 0 の符号に従います: -1+0i は pi、-1-0i は -pi になります。0+0i は 0 です。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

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
共役複素数を返す

%prm
(z)
z : 複素数

%inst
共役複素数 re - im*i を返します。虚部が 0 でもその符号は反転します: 1+0i は 1-0i になります。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

%sample
#include "cxnum.as"
mes cx_conj(cx_make(1, 2))   ; -> 1-2i

%href
cx_re
cx_im


%index
cx_re
複素数の実部を返す

%prm
(z)
z : 複素数

%inst
実部を実数で返します。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

%sample
#include "cxnum.as"
mes cx_re(cx_make(1.5, -2))   ; -> 1.500000

%href
cx_im
cx_make


%index
cx_im
複素数の虚部を返す

%prm
(z)
z : 複素数

%inst
虚部を実数で返します。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

%sample
#include "cxnum.as"
mes cx_im(cx_make(1.5, -2))   ; -> -2.000000

%href
cx_re
cx_make


%index
cx_log
自然対数を返す

%prm
(z)
z : 複素数

%inst
対数の主値 log|z| + arg(z)*i を返します。分岐切断は負の実軸で、虚部は [-pi, pi] の範囲にあり、z の虚部が 0 のときはその 0 の符号に従います: -1+0i は pi*i、-1-0i は -pi*i になります。cx_log は 0 に対して -inf+0i を返します。絶対値の 2 乗は double の範囲を超えても拡張指数範囲で保持します: cx_log(cx_make(1e-200, 0)) は -460.517 です。z = 1 の近く (re と 1 の差が 2^-10 以内で、im が 2^-43 から 2^-10 の間) では |z|^2 を double に丸めると 1 との差が失われるので、|z|^2 - 1 を誤差なく求め、log|z| を log1p(|z|^2 - 1)/2 として計算します: cx_log(cx_make(1, 1e-10)) は 5e-021+1ie-010 です。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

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
常用対数を返す

%prm
(z)
z : 複素数

%inst
cx_log(z) を cx_log(10+0i) で割った値を、複素数どうしの除算として返します。そのため cx_log10 は 0 に対して -inf+NaN*i を返します: 除算の途中で、無限大の実部に log 10 の虚部の 0 が掛かるためです。1 は 0 になります。z = 1 の近くでは、cx_log がそこで保つ桁をそのまま保ちます。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

%sample
#include "cxnum.as"
mes cx_log10(cx_make(-1, 0))   ; -> 1.36438i
mes cx_log10(cx_make(0, 0))    ; -> -infnani

%href
cx_log


%index
cx_exp
指数関数の値を返す

%prm
(z)
z : 複素数

%inst
e^re*cos(im) + e^re*sin(im)*i を返します。特別扱いする値はありません: exp(pi*i) には sin(pi) の丸め誤差 1.2246e-16 がそのまま残り、+inf+0i は +inf+NaN*i になります (無限大と sin の 0 の積)。-inf+1i は 0 になります。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

%sample
#include "cxnum.as"
mes cx_exp(cx_make(1, 0))                   ; -> 2.71828
mes cx_exp(cx_make(0, 3.141592653589793))   ; -> -1+1.22465ie-016

%href
cx_log
cx_pow


%index
cx_pow
べき乗を返す

%prm
(z, w)
z : 底 (複素数)
w : 指数 (複素数)

%inst
z の w 乗を返します。引数は底、指数の順に読み取ります。底の絶対値の 2 乗は double の範囲を超えても拡張指数範囲で保持し、それを累乗した値も範囲を超えたまま後の計算に渡します。

指数が複素数 (虚部が 0 でない) のときは exp(w*log z) です。指数が実数 c のときは次のとおりです:
- 負の実数の底 -a の c 乗は、2c が整数なら 90 度単位の回転で厳密に求めます: a^c、a^c*i、-a^c、-a^c*i のどれかで、0 の部分は厳密に 0 です。cx_pow(-4, 0.5) は厳密に 2i、(-4)^1.5 は -8i、(-4)^-1.5 は 0.125i です。ここでは虚部の 0 の符号は見ません。
- 純虚数の底 b*i の整数 c 乗も同じように回転で求めます: (2i)^3 は厳密に -8i です。
- それ以外の底は極形式 |z|^c * (cos(c*theta) + sin(c*theta)*i) (theta = arg z) で計算します。そのため (-8)^(1/3) は -2 ではなく主値の 1+1.73205i になり、-8-0i ではその共役複素数になります。正の実数の底 a では a^c+0i です。0^0 は 1、0^2 は 0、0^-1 は +inf です。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

%sample
#include "cxnum.as"
b = cx_make(-4, 0)
mes cx_pow(b, cx_make(0.5, 0))                    ; -> 2i
mes cx_pow(b, cx_make(1.5, 0))                    ; -> -8i
mes cx_pow(cx_make(-8, 0), cx_make(1.0 / 3, 0))   ; -> 1+1.73205i
mes cx_pow(cx_make(0, 1), cx_make(0, 1))          ; -> 0.20788

%href
cx_sqrt
cx_exp
cx_log


%index
cx_sqrt
平方根を返す

%prm
(z)
z : 複素数

%inst
cx_pow(z, 0.5+0i)、つまり平方根の主値を返します。負の実数の z では、虚部の 0 の符号によらず厳密な純虚数になります: -4+0i も -4-0i も 0+2i です。4 は 2、0 は 0 になり、それ以外の値は極形式で計算します (3+4i は 2+1i)。cx_sqrt(cx_make(1e-300, 1e-300)) は 1.09868e-150+4.5509ie-151 です: 2 乗した値は double の範囲を超えても拡張指数範囲で保持します。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

%sample
#include "cxnum.as"
mes cx_sqrt(cx_make(-4, -0.0))   ; -> 2i
mes cx_sqrt(cx_make(3, 4))       ; -> 2+1i
mes cx_sqrt(cx_make(1e-300, 1e-300))   ; -> 1.09868e-150+4.5509ie-151

%href
cx_pow


%index
cx_sin
正弦 (sin) を返す

%prm
(z)
z : 複素数

%inst
sin(re)*cosh(im) + cos(re)*sinh(im)*i を返します。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

%sample
#include "cxnum.as"
mes cx_sin(cx_make(1, 1))   ; -> 1.29846+0.634964i

%href
cx_cos
cx_tan
cx_asin
cx_sinh


%index
cx_cos
余弦 (cos) を返す

%prm
(z)
z : 複素数

%inst
cos(re)*cosh(im) - sin(re)*sinh(im)*i を返します。虚部は積の符号を反転した値なので、cos(1+0i) の虚部は -0、cos(1-0i) では +0 で、cos(0) は 1-0i です。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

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
正接 (tan) を返す

%prm
(z)
z : 複素数

%inst
cx_sin(z) / cx_cos(z) を返します。実数の z (虚部が +0 か -0) では実数の正接になり、虚部は +0 です。|im| が 350 以上では除算の途中の 2 乗がオーバーフローするので、それを拡張指数範囲で保持します: cx_tan(cx_make(0.5, 400)) は 1i です。|im| が約 710.5 を超えると cosh そのものがオーバーフローし、実部も虚部も NaN になります。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

%sample
#include "cxnum.as"
mes cx_tan(cx_make(1, 1))   ; -> 0.271753+1.08392i
mes cx_tan(cx_make(1, 0))   ; -> 1.55741
mes cx_tan(cx_make(0.5, 400))   ; -> 1i

%href
cx_sin
cx_cos
cx_atan
cx_tanh


%index
cx_asin
逆正弦 (asin) を返す

%prm
(z)
z : 複素数

%inst
-i*log(i*z + sqrt(1 - z*z)) を返します。分岐切断 (実軸の ±1 より外側) の上では、値は虚部の 0 の符号によりません: asin(2) は 1.5708-1.31696i、asin(-2) は -1.5708+1.31696i です。asin(1) は pi/2、asin(-1) は -pi/2-0i です。結果の実部か虚部の桁が落ちる段階は、値が等しく桁落ちしない式で計算します: -1 から 1 までの区間のすぐそば (im*im が 1 - z*z の実部の 2^-16 倍未満で、虚部が約 2^-8 未満の所) と小さな z (実部と虚部がどちらも 2^-8 未満) では対数の実部を log1p で求めるので、asin(0.5) は pi/6 で、虚部はちょうど 0 です。±1 から約 2^-11 以内 (1 - z*z の実部と虚部がどちらも 2^-10 未満) では 1 - z*z を誤差のない 2 乗から求め、i*z と sqrt(1 - z*z) が打ち消し合う所 (im > 0 で |re| + |im| が 8 を超える所と、-8 より外側の負の実軸) ではその和を 1/(sqrt(1 - z*z) - i*z) として求めます。そのため asin(cx_make(1e-20, 1e-20)) は 1e-020+1ie-020 です。実部か虚部が 2^250 を超える、または 2^-250 未満のときは、拡張指数範囲で計算します。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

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
逆余弦 (acos) を返す

%prm
(z)
z : 複素数

%inst
pi/2 - cx_asin(z) を実部と虚部ごとに計算して返します (cx_asin(z) の虚部が 0 のときは +0 になります)。acos(2) は +0+1.31696i、acos(-2) は pi-1.31696i、acos(1) は 0、acos(-1) は pi、acos(0) は pi/2 です。cx_asin の桁落ち対策はそのまま効きます。pi/2 は double の 1.5707963267948966 で、これは pi/2 より 6.1e-17 小さいので、実部が小さくなる所 (z = 1 のすぐ近くと、1 より外側の実軸のすぐそば) の実部の精度はそこまでです: 約 1e-9 未満では、実部のほとんどは cx_asin の実部をその double から引いたときの丸めです。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

%sample
#include "cxnum.as"
mes cx_acos(cx_make(1, 1))   ; -> 0.904557-1.06128i
mes cx_acos(cx_make(-1, 0))  ; -> 3.14159

%href
cx_asin
cx_cos
cx_acosh


%index
cx_atan
逆正接 (atan) を返す

%prm
(z)
z : 複素数

%inst
(i/2)*log((1 - i*z)/(1 + i*z)) を返します。特異点では、atan(i) は NaN+NaN*i、atan(-i) は NaN-inf*i です。分岐切断 (虚軸の ±i より外側) の上では、atan(2i) は 1.5708+0.549306i、atan(-2i) は -1.5708-0.549306i です。商の絶対値が 1 に近い所、つまり実軸のすぐそばと大きな z (4*|im| が |1 + i*z|^2 の 2^-5 倍未満) では、対数の実部を、厳密な |1 - i*z|^2 - |1 + i*z|^2 = 4*im から log1p で求めるので、小さな虚部の桁も保たれます: atan(cx_make(1, 1e300)) は 1.5708+1ie-300 です。そこで |im| が 2^53 を超えると、商の虚部を厳密な値 -2*re から求め、結果の符号を保ちます: atan(cx_make(1, 1e17)) は 1.5708+1ie-017 です。実部か虚部が 2^250 を超える、または 2^-250 未満のときは、拡張指数範囲で計算します。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

%sample
#include "cxnum.as"
mes cx_atan(cx_make(1, 1))   ; -> 1.01722+0.402359i
mes cx_atan(cx_make(0, 1))   ; -> nannani

%href
cx_tan
cx_atanh


%index
cx_sinh
双曲線正弦 (sinh) を返す

%prm
(z)
z : 複素数

%inst
(exp(z) - exp(-z)) / 2 を返します。|re| が 709 以上では、2 倍の差を拡張指数範囲で保持するので、sinh(cx_make(709.5, 1)) は有限です。exp(|re|) そのものがオーバーフローすると (|re| が約 709.78 を超えると)、虚部によらず実部も虚部も NaN になります。0 < |re| < 2^-9 では exp(re) と exp(-re) が打ち消し合うので、その差を 2*sinh(re) として求めます: cx_sinh(cx_make(1e-20, 0)) は 1e-020 です。sinh(-0+0i) は +0+0i です。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

%sample
#include "cxnum.as"
mes cx_sinh(cx_make(1, 1))     ; -> 0.634964+1.29846i
mes cx_sinh(cx_make(800, 1))   ; -> nannani
mes cx_sinh(cx_make(1e-20, 0))   ; -> 1e-020

%href
cx_cosh
cx_tanh
cx_asinh
cx_sin


%index
cx_cosh
双曲線余弦 (cosh) を返す

%prm
(z)
z : 複素数

%inst
(exp(z) + exp(-z)) / 2 を返します。cosh(0) は 1+0i です。|re| が 709 以上では、2 倍の和を拡張指数範囲で保持します。exp(|re|) がオーバーフローすると (|re| が約 709.78 を超えると)、実部も虚部も NaN になります。0 < |re| < 2^-9 で im が 0 でないときは、虚部に出てくる差 exp(re) - exp(-re) を 2*sinh(re) として求めます。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

%sample
#include "cxnum.as"
mes cx_cosh(cx_make(1, 1))   ; -> 0.83373+0.988898i

%href
cx_sinh
cx_tanh
cx_acosh
cx_cos


%index
cx_tanh
双曲線正接 (tanh) を返す

%prm
(z)
z : 複素数

%inst
cx_sinh(z) / cx_cosh(z) を返します。実数の z (虚部が +0 か -0) では実数の tanh になり、虚部は +0 です。|re| が 350 以上では、除算の途中の 2 乗を拡張指数範囲で保持します: tanh(cx_make(400, 0.5)) は 1 です。|re| が約 709.78 を超えると exp がオーバーフローし、実部も虚部も NaN になります。小さな re での cx_sinh と cx_cosh の桁落ち対策もそのまま効きます。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

%sample
#include "cxnum.as"
mes cx_tanh(cx_make(1, 1))   ; -> 1.08392+0.271753i
mes cx_tanh(cx_make(1, 0))   ; -> 0.761594

%href
cx_sinh
cx_cosh
cx_atanh
cx_tan


%index
cx_asinh
逆双曲線正弦 (asinh) を返す

%prm
(z)
z : 複素数

%inst
log(z + sqrt(z*z + 1)) を返します。分岐切断 (虚軸の ±i より外側) の上では、実部の 0 の符号がどちらでも、asinh(2i) は 1.31696+1.5708i、asinh(-2i) は -1.31696-1.5708i です。cx_asin と同じく、桁落ちする段階は値が等しい別の式で計算します: -i から i までの区間のすぐそば (re*re が z*z + 1 の実部の 2^-16 倍未満) と小さな z では対数の実部を log1p で求め、±i から約 2^-11 以内では z*z + 1 を誤差のない 2 乗から求め、z と sqrt(z*z + 1) が打ち消し合う所 (re < 0 で |re| + |im| が 8 を超える所と、-8i より外側の負の虚軸) ではその和を 1/(sqrt(z*z + 1) - z) として求めます。実部か虚部が 2^250 を超える、または 2^-250 未満のときは、拡張指数範囲で計算します。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

%sample
#include "cxnum.as"
mes cx_asinh(cx_make(1, 1))   ; -> 1.06128+0.666239i
mes cx_asinh(cx_make(0, 2))   ; -> 1.31696+1.5708i

%href
cx_sinh
cx_asin


%index
cx_acosh
逆双曲線余弦 (acosh) を返す

%prm
(z)
z : 複素数

%inst
log(z + sqrt(z - 1)*sqrt(z + 1)) を返します。acosh(1) は 0、acosh(-1) は pi*i、acosh(0) は pi/2*i、acosh(-2) は 1.31696+pi*i、acosh(0.5) は pi/3*i です。-1 から 1 までの区間のすぐそば (im*im が 1 - re*re + im*im の 2^-12 倍未満で、実部が約 2^-6 未満の所) と ±1 の近く (実部と虚部がどちらもそこから 2^-14 以内) では、対数を取る値の絶対値が 1 に近いので、対数の実部を、厳密な |z + m|^2 - |z - m|^2 = 4*Re(m*conj(z)) (m = sqrt(z - 1)*sqrt(z + 1)) から log1p で求めます: acosh(cx_make(1, 1e-300)) は 1e-150+1ie-150、acosh(cx_make(0.3, 0.003)) は 0.00314485+1.26611i です。実部か虚部が 2^500 を超える、または 2^-500 未満のときは、拡張指数範囲で計算します。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

%sample
#include "cxnum.as"
mes cx_acosh(cx_make(1, 1))    ; -> 1.06128+0.904557i
mes cx_acosh(cx_make(-1, 0))   ; -> 3.14159i

%href
cx_cosh
cx_acos


%index
cx_atanh
逆双曲線正接 (atanh) を返す

%prm
(z)
z : 複素数

%inst
(1/2)*log((1 + z)/(1 - z)) を返します。特異点では、atanh(1) は NaN+NaN*i、atanh(-1) は -inf+NaN*i です。分岐切断 (実軸の ±1 より外側) の上では、atanh(2) は 0.549306-1.5708i、atanh(-2) は -0.549306+1.5708i です。商の絶対値が 1 に近い所、つまり虚軸のすぐそばと大きな z (4*|re| が |1 - z|^2 の 2^-5 倍未満) では、対数の実部を、厳密な |1 + z|^2 - |1 - z|^2 = 4*re から log1p で求めます: atanh(cx_make(1e300, 1)) は 1e-300+1.5708i です。そこで |re| が 2^53 を超えると、商の虚部を厳密な値 2*im から求めます: atanh(cx_make(1e17, 1)) は 1e-017+1.5708i です。実部か虚部が 2^250 を超える、または 2^-250 未満のときは、拡張指数範囲で計算します。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

%sample
#include "cxnum.as"
mes cx_atanh(cx_make(1, 1))   ; -> 0.402359+1.01722i
mes cx_atanh(cx_make(2, 0))   ; -> 0.549306-1.5708i

%href
cx_tanh
cx_atan


%index
cx_proj
実部も虚部も無限大の値を射影する

%prm
(z)
z : 複素数

%inst
z の実部と虚部がどちらも無限大 (符号は問いません) のとき +inf+0i を返します。それ以外の値はそのまま返します (一方が有限か NaN なら、値全体がそのままです)。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

%sample
#include "cxnum.as"
big = 1e300 * 1e300
mes cx_proj(cx_make(big, -big))   ; -> inf
mes cx_proj(cx_make(2, 3))        ; -> 2+3i

%href
cx_make


%index
cx_gamma
ガンマ関数の値を返す

%prm
(z)
z : 複素数

%inst
ガンマ関数 Gamma(z) の値を返します。z が実軸上の整数のとき: 1 から 169 では階乗 (z-1)! を順に掛けた積として厳密に返し (gamma(5) は 24)、170 以上では +inf です。極 0, -1, -2, ... では偶数で +inf、奇数で -inf を返し、虚部は 0 です。実部が 0.5 未満では相反公式 pi / (sin(pi*z) * Gamma(1 - z)) を使い、それ以外ではスターリングの近似 (Windschitl の式) を使います。この近似は 0.5 で約 0.6 % 大きく (gamma(0.5) は 1.77245 ではなく 1.78319)、右へ行くほど正確になります。途中の値 (810*z^6 と sin(pi*z) の 2 乗) は拡張指数範囲で保持します: cx_gamma(cx_make(2, 200)) は 8.94628e-134+2.42871ie-133 です。

エラー: 引数がないときは 5、引数が複素数でないときは 6、「(」か「)」がないときや引数が多すぎるときは 32 になります。

%sample
#include "cxnum.as"
mes cx_gamma(cx_make(5, 0))    ; -> 24
mes cx_gamma(cx_make(-1, 0))   ; -> -inf
mes cx_gamma(cx_make(1, 1))    ; -> 0.498023-0.154935i

%href
cx_exp
cx_pow
