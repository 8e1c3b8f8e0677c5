import { PageNotBuilt } from '../PageNotBuilt';
import type { PageProps } from '../types';

export default function WorldsPage(_props: PageProps) {
  return <PageNotBuilt titleKey="navigation.worlds" />;
}
