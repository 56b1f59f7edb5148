#!/usr/bin/env python3
"""math_seeds.py: writes the math target's hand seeds, each aimed at a point
where a path or a careful region of the library begins, and the inputs of
its findings, kept as regressions, in the target's built form (see fuzz_math.cpp, Build).

    python3 fuzz/math_seeds.py     # into fuzz/corpus/math and fuzz/regressions/math

A built input: a selector byte (the function checked against quad
precision, by its place in the target's table), two 16-bit shifts j and k,
then four parts z.re, z.im, w.re, w.im, each a mode byte and eight payload
bytes. Mode 0, used here, is a part's raw bits, so that every value is
exact. An input of 32 bytes or fewer is two raw values z and w.
"""
import os
import struct

UNARY = ["conj", "log", "log10", "exp", "sqrt", "sin", "cos", "tan", "asin", "acos", "atan",
         "sinh", "cosh", "tanh", "asinh", "acosh", "atanh", "proj", "gamma"]


def shift(j):
    assert -1100 <= j <= 1100
    return struct.pack("<H", j + 1100)


def part(x):
    return b"\0" + struct.pack("<d", x)


def built(function, z, w=(1.5, -0.75), j=0, k=0):
    return (bytes([UNARY.index(function)]) + shift(j) + shift(k)
            + part(z[0]) + part(z[1]) + part(w[0]) + part(w[1]))


def raw(z, w):
    return struct.pack("<4d", z[0], z[1], w[0], w[1])


def bits(u):
    return struct.unpack("<d", struct.pack("<Q", u))[0]


P = 2.0
SEEDS = {
    # careful regions
    "log-near-one": built("log", (1 - P**-30, P**-40), (1.5, 0.75), 700, -900),
    "acos-near-branch": built("acos", (1 - P**-20, P**-30)),
    "asin-branch-point": built("asin", (1 + P**-25, P**-35)),
    "asin-cancelling": built("asin", (-871.65, 392.77)),
    "asin-small": built("asin", (P**-30, -P**-29)),
    "asinh-near-i": built("asinh", (P**-35, 1 + P**-25)),
    "atan-beyond-2p53": built("atan", (0.5, P**60)),
    "atanh-beyond-2p53": built("atanh", (P**60, 0.5)),
    "atanh-small": built("atanh", (P**-31, P**-30)),
    "acosh-near-one": built("acosh", (1 + P**-25, P**-30)),
    "sinh-small-real": built("sinh", (P**-20, 3.141592653589793)),
    "cosh-small-real": built("cosh", (P**-12, 1.5707963267948966)),
    # wide paths and their thresholds
    "asin-huge": built("asin", (1e-3, 1e50)),
    "tan-im-400": built("tan", (0.5, 400)),
    "tan-im-710": built("tan", (0.5, 710)),
    "tanh-re-400": built("tanh", (400, 0.5)),
    "tanh-re-709.5": built("tanh", (709.5, 1)),
    "sinh-re-709.5": built("sinh", (709.5, 1)),
    "exp-re-709.78": built("exp", (709.78, 0.5)),
    "gamma-re-2p81": built("gamma", (P**81, 1)),
    "gamma-im-150": built("gamma", (0.25, 150)),
    "log-tiny": built("log", (1e-200, 3e-201)),
    "sqrt-tiny": built("sqrt", (1e-300, 1e-300)),
    "mul-scaled-far": built("conj", (1.5, 0.75), (1.25, -3), 1000, -1050),
    "div-1e200": built("log10", (1e200, 1e200), (1e200, 1e200), -400, 600),
    "abs-subnormal": built("acosh", (5e-324, 1e-310), (3, 4), 1074, -1000),
    # branches the merged corpus missed
    "pow-imaginary-base-overflows": built("sqrt", (0.0, -1e300), (3.0, 0.0)),
    "pow-infinite-exponent": built("log", (-2.0, 0.0), (float("inf"), 0.0)),
    "pow-negative-base-exponent-2p40": built("exp", (-2.0, 0.0), (-(P**40) - 0.5, 0.0)),
    "pow-imaginary-base": built("exp", (0.0, 2.0), (3.0, 0.0)),
    "pow-negative-base-wide": built("exp", (-1e300, 0.0), (0.3, 0.0)),
    "gamma-reflection-rounds-to-1": built("gamma", (-1e-30, 0.0)),
    "gamma-near-largest-a": built("gamma", (171.5, 1e-3)),
    "gamma-near-largest-b": built("gamma", (171.6, 0.01)),
    "gamma-near-largest-c": built("gamma", (170.9, 0.001)),
    # past the C library's exp, cosh or sinh overflow, the value an
    # ordinary double (the value property, once a function is held to it)
    "tanh-past-exp-overflow": built("tanh", (-737.6086, 0.3734)),
    "tan-past-cosh-overflow": built("tan", (-0.2587, 756.1978)),
    "sinh-past-exp-overflow": built("sinh", (710.2150, -2.8952)),
    "cosh-past-exp-overflow": built("cosh", (710.2150, -2.8952)),
    "sin-past-cosh-overflow": built("sin", (0.8690, -710.6456)),
    "cos-past-cosh-overflow": built("cos", (0.8690, -710.6456)),
    "exp-past-overflow": built("exp", (710.0, 0.785)),
    "gamma-reflection-sin-overflows": built("gamma", (-3.8722, 306.0946)),
    "gamma-left-of-95": built("gamma", (-100.5, 0.5)),
    # a small part under a cancelling step (the parts property)
    "tan-small-real-part": built("tan", (0.7, 20.0)),
    "tanh-small-imaginary-part": built("tanh", (34.93, -103.43)),
    "atan-large-small-part": built("atan", (-4.880e240, -4.866e240)),
    "atanh-large-small-part": built("atanh", (1e300, 1.0)),
    "log-unit-circle": built("log", (0.6, 0.8)),
    "log10-next-to-one": built("log10", (1.0, 7.7e-19)),
    "sqrt-next-to-negative-axis": built("sqrt", (-1.904e295, 1.733e271)),
    "asin-off-axis": built("asin", (0.6031, -2.510e-280)),
    "acos-off-axis": built("acos", (0.5, -1e-300)),
    "asinh-off-axis": built("asinh", (1e-300, 0.5)),
    "acosh-off-axis": built("acosh", (1.275e-235, -2.711e-296)),
}

REGRESSIONS = {
    # libm::pow(Wide, c) converted NaN, or a value beyond int, to int (mended)
    "pow-nan-exponent": raw((bits(0x00000000ff000000), bits(0x0000000080e12f36)), (bits(0x7ffe42cc7a590000), 0.0)),
    "pow-huge-exponent": raw((1.5, 1e-200), (1e20, 0.0)),
    # cx_acos(1 + yi), tiny y: real part 0, where h - Re asin z is the
    # constant's 6.1e-17; the formula itself is plainly wrong there, and
    # the target does not hold the result to it
    "acos-near-one": built("acos", (1.0, P**-80), (0.0, 0.0)),
}


def write(directory, inputs):
    os.makedirs(directory, exist_ok=True)
    for name, data in inputs.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write(os.path.join(here, "corpus", "math"), SEEDS)
    write(os.path.join(here, "regressions", "math"), REGRESSIONS)
