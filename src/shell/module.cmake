# The program modules this one uses; the layer check holds the list to its includes.
zc_program_module(shell USES ansi graphics images mouse run sauce textart textscreen view xms)
