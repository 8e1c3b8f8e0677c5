// A translation table: nested sections whose leaves are texts. Keys are the dotted paths.
export interface TranslationTree {
  [name: string]: string | TranslationTree;
}
