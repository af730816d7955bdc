# The program modules this one uses; the layer check holds the list to its includes.
zc_program_module(textart USES ansi bytes graphics sauce textscreen view xms)
