// Tests of this area of the window.
