import { PageNotBuilt } from '../PageNotBuilt';
import type { PageProps } from '../types';

export default function SkinsPage(_props: PageProps) {
  return <PageNotBuilt titleKey="navigation.skins" />;
}
