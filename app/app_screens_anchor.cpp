// Anchors the screens layer of the App library (an object library needs one source).
