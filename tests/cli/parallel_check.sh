#!/bin/sh
# Placeholder: the GNU parallel form of a batch compared with one process.
exit 77
