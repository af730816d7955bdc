# The program modules this one uses; the layer check holds the list to its includes.
zc_program_module(ansi USES graphics mouse run sauce textscreen view xms)
