// Cuts a line into tokens separated by blanks (spaces and tabs). A double quote switches
// quoting on and off: blanks inside quotes belong to the token, and the quotes themselves are
// not part of its text. Token numbers start at 0.
#pragma once

// n below 0: the number of tokens in text.
// Token n missing: -1.
// out null: the length of token n without its quotes.
// Otherwise token n is copied into out (outCap characters, terminator included) and the result
// is the index in text where the token begins (its opening quote when it begins quoted). When
// it does not fit, out holds the characters that did, terminated, and the result is -1; so it
// is for a token with no characters (""). With outCap below 1 nothing is written and the
// result is -1. A null text has no tokens.
int SplitToken(const wchar_t* text, int n, wchar_t* out, int outCap);
